/*
 * Mirastel plug-in interface: the records a plug-in exchanges with the host and the plain
 * functions it exports. A plug-in author includes this header alone; it is plain C.
 *
 * 64-bit rules: fields keep their order; integers, flags and sizes stay 32-bit; fields holding
 * an address are pointer-sized with natural alignment. Handles are uintptr_t with all bits set
 * for failure. BOOL16 results travel as 32-bit integers of which only the low 16 bits count.
 *
 * What a plug-in can rely on:
 * - Threads: the host calls from its user-interface thread and from the player's thread. Calls
 *   into one library are serialised by one lock per library (the library lock), except
 *   ReadData and WriteData, which are serialised per filter instance only: two documents may
 *   read through two instances of one import filter at once, so per-file state belongs behind
 *   the handle, never in globals.
 * - Lifetime: the library stays loaded from before an open until after the matching close, and
 *   between OpenFilterStream and CloseFilterStream; outside those spans the host may unload it.
 *   State that must outlive a span lives in the filter's options block.
 * - Options blocks: word 0 is the block's size; the host allocates it, has the plug-in fill
 *   the defaults, and passes the instance's own block on every call (a working copy to the
 *   Modify... calls, kept only when they return true). Blocks are never copied between
 *   instances.
 */
#ifndef MRPPLUGIN_H
#define MRPPLUGIN_H

#include "mrpmedia.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t MRPBOOL16;
typedef uintptr_t MRPHANDLE;
typedef void* MRPWINDOW; /* the host's parent widget, possibly null */

#define MRP_INVALID_HANDLE ((MRPHANDLE) ~(uintptr_t)0)
#define MRP_BOOL16_OK(value) (((value)&0xFFFFu) != 0)

/*
 * The version a plug-in writes into MRPPLUGININFO.version. The host does not interpret the
 * field: a library is accepted or refused by its record sizes and its entry points, never by
 * this number, so plug-ins that write another one keep loading.
 */
#define MRP_PLUGIN_VERSION 100

/* Edit filter stream kinds (not the stream-kind bits of the media records). */
#define MRP_FILTER_VIDEO 0u
#define MRP_FILTER_SOUND 1u

/* Capability codes asked with GetFilterCaps. */
enum {
    MRP_CAP_NOT_ASKED = 0,
    MRP_CAP_ACCEPTS_DEPENDENT_FRAMES = 1,
    MRP_CAP_WHOLE_MOVIE = 2,
    MRP_CAP_CHANGES_FORMAT = 3,
    MRP_CAP_NEEDS_EVERY_FRAME = 4,
    MRP_CAP_RESIZES = 5,
    MRP_CAP_TO_24_BIT = 6,
    MRP_CAP_TO_8_BIT = 7,
    MRP_CAP_WHOLE_MOVIE_DEPTH_CHECKED = 8,
    MRP_CAP_COUNT = 9
};

typedef struct MRPPLUGININFO {
    uint32_t size; /* 1044 */
    int32_t version;
    char name[256];
    char text1[256];
    char text2[256];
    char legal[256];
    int32_t importFilters;
    int32_t exportFilters;
    int32_t editFilters;
} MRPPLUGININFO;

/* The extension is matched against the first three letters of a file's. A filter whose files
   have longer extensions ends its name with their patterns, "WebM Movie (*.webm)" or
   "AIFF Sound (*.aif;*.aiff)", each beginning with those letters: the file dialogs then show
   the name as it is and offer those patterns. */
typedef struct MRPIMPORTINFO {
    uint32_t size; /* 272 */
    char extension[4];
    char name[256];
    uint32_t streamTypes;
    uint32_t optionsSize;
} MRPIMPORTINFO;

typedef MRPIMPORTINFO MRPEXPORTINFO;

typedef struct MRPEDITFILTERINFO {
    uint32_t size; /* 364 */
    uint32_t streamKind;
    char menu[32];
    char subMenu[32];
    char item[32];
    char description[256];
    uint32_t optionsSize;
} MRPEDITFILTERINFO;

/* Word 0 is the block's size; the rest belongs to the filter. */
typedef struct MRPFILTEROPTIONS {
    uint32_t size;
} MRPFILTEROPTIONS;

typedef struct MRPIMAGEDATAFORMAT {
    uint32_t size; /* 1076 */
    uint32_t streamKind;
    uint32_t filterIndex;
    MRPBITMAPINFOHEADER header;
    MRPRGBQUAD colours[256];
} MRPIMAGEDATAFORMAT;

typedef struct MRPSOUNDDATAFORMAT {
    uint32_t size; /* 34 + format.cbSize */
    uint32_t streamKind;
    uint32_t filterIndex;
    uint32_t samplesPerFrame;
    MRPWAVEFORMATEX format; /* followed by format.cbSize extra bytes */
} MRPSOUNDDATAFORMAT;

typedef struct MRPFILTERDATA {
    uint32_t size;
    uint32_t kind;     /* MRP_FILTER_VIDEO */
    void* source;      /* packed image */
    void* destination; /* packed image with the output header and colour table */
} MRPFILTERDATA;

typedef struct MRPSOUNDFILTERDATA {
    uint32_t size;
    uint32_t kind; /* MRP_FILTER_SOUND */
    void* source;
    uint32_t sourceLength;
    MRPWAVEFORMATEX* sourceFormat;
    void* destination;
    uint32_t destinationLength;
    MRPWAVEFORMATEX* destinationFormat;
} MRPSOUNDFILTERDATA;

/* Library functions. */
typedef MRPBOOL16 (*MRPGetPluginInfoFn)(MRPPLUGININFO* info);
typedef MRPBOOL16 (*MRPDisplayAboutBoxFn)(MRPWINDOW parent);

/* Import filters. */
typedef MRPBOOL16 (*MRPGetImportInformationFn)(MRPIMPORTINFO* info, int32_t index);
typedef MRPHANDLE (*MRPOpenImportFn)(const char* path, MRPFILTEROPTIONS* options, int32_t index);
typedef MRPBOOL16 (*MRPGetMovieInformationFn)(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index);
typedef int32_t (*MRPGetStreamInfoSizeFn)(MRPHANDLE handle, int32_t stream, int32_t index);
typedef MRPBOOL16 (*MRPGetStreamInformationFn)(MRPHANDLE handle, MRPSTREAMINFO* info,
                                               int32_t stream, int32_t index);
typedef MRPBOOL16 (*MRPReadDataFn)(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                                   int32_t index);
typedef int32_t (*MRPGetNearestKeyFrameFn)(MRPHANDLE handle, int32_t stream, int32_t frame,
                                           int32_t index);
typedef MRPBOOL16 (*MRPCloseImportFn)(MRPHANDLE handle, int32_t index);
typedef MRPBOOL16 (*MRPCanOpenFileFn)(const char* path, int32_t index);
typedef MRPBOOL16 (*MRPGetDefaultImportOptionsFn)(MRPFILTEROPTIONS* options, int32_t index);
typedef MRPBOOL16 (*MRPModifyDetaultImportOptionsFn)(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                                     int32_t index);

/* Export filters. */
typedef MRPBOOL16 (*MRPGetExportInformationFn)(MRPEXPORTINFO* info, int32_t index);
typedef MRPBOOL16 (*MRPGetPreferredExportFormatFn)(MRPSTREAMINFO** streams, int32_t index);
typedef MRPHANDLE (*MRPOpenExportFn)(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                                     MRPFILTEROPTIONS* options, int32_t index);
typedef MRPBOOL16 (*MRPWriteDataFn)(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                                    int32_t index);
typedef MRPBOOL16 (*MRPCloseExportFn)(MRPHANDLE handle, int32_t index);
typedef MRPBOOL16 (*MRPGetDefaultExportOptionsFn)(MRPFILTEROPTIONS* options, int32_t index);
typedef MRPBOOL16 (*MRPModifyExportOptionsFn)(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                              int32_t index);
/* Optional: sets one named option in the filter's own block from text, or returns false with a
 * one-line message in error (terminated whenever errorSize > 0). A filter without this export
 * has no named options. The key "?" sets nothing and answers false with "options: " and the
 * list of options the filter knows, which the host shows to people. */
typedef MRPBOOL16 (*MRPSetExportOptionTextFn)(MRPFILTEROPTIONS* options, const char* key,
                                              const char* value, char* error, int32_t errorSize,
                                              int32_t index);
/* Optional: sets one named option of an import filter from text for every file it opens from
 * then on (settings of the reading machinery such as memory limits, not of one file), or
 * returns false with a one-line message in error as SetExportOptionText does. The host sets
 * them again whenever it loads the library anew. */
typedef MRPBOOL16 (*MRPSetImportOptionTextFn)(const char* key, const char* value, char* error,
                                              int32_t errorSize, int32_t index);
/* Optional: OpenExport into a file the host has already made and opened for writing as the
 * descriptor fd (empty, readable by its owner only); path is that file's name, for messages.
 * The plug-in writes through a duplicate of fd, so it never opens the file again by its name,
 * and closes the duplicate in CloseExport; the host closes its own. Without this export the
 * host calls OpenExport with the path. */
typedef MRPHANDLE (*MRPOpenExportFileFn)(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                                         MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options,
                                         int32_t index);
/* Optional: true when the export filter writes one still image a file. The host then saves a
 * movie of several frames as numbered files, named as it names its own still series, each
 * written beside its name and all of them put in place once the last is written: for every
 * frame it makes the frame's file and calls OpenExportFile (OpenExport without that export)
 * with a one-frame movie record, WriteData with frame 0 and CloseExport. */
typedef MRPBOOL16 (*MRPIsStillExportFn)(int32_t index);
/* Optional: writes into text (always terminated when textSize > 0) the named options, in the
 * KEY=VALUE,... form, that SetExportOptionText turns the filter's default block into this one
 * with, whatever set it (its dialog included). False when the settings cannot be said that way
 * or the text does not fit; the host then cannot keep them as a preset. */
typedef MRPBOOL16 (*MRPGetExportOptionTextFn)(const MRPFILTEROPTIONS* options, char* text,
                                              int32_t textSize, int32_t index);

/* Edit filters. The format arguments point at an MRPIMAGEDATAFORMAT or MRPSOUNDDATAFORMAT,
 * and the data argument of Filter at an MRPFILTERDATA or MRPSOUNDFILTERDATA, by stream kind. */
typedef MRPBOOL16 (*MRPGetEditFilterInformationFn)(MRPEDITFILTERINFO* info, int32_t index);
typedef MRPBOOL16 (*MRPGetFilterCapsFn)(int32_t capability, int32_t index);
typedef MRPBOOL16 (*MRPGetDefaultFilterOptionsFn)(MRPFILTEROPTIONS* options, int32_t index);
typedef MRPBOOL16 (*MRPModifyFilterOptionsFn)(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                              int32_t index);
typedef MRPBOOL16 (*MRPGetPreferredFormatFn)(void* format, int32_t index);
typedef MRPBOOL16 (*MRPGetOutputFormatFn)(MRPFILTEROPTIONS* options, void* input, void* output,
                                          int32_t index);
typedef MRPBOOL16 (*MRPOpenFilterStreamFn)(MRPFILTEROPTIONS* options, void* input, void* output,
                                           int32_t index);
typedef MRPBOOL16 (*MRPFilterFn)(MRPFILTEROPTIONS* options, void* data, int32_t index);
typedef MRPBOOL16 (*MRPCloseFilterStreamFn)(MRPFILTEROPTIONS* options, int32_t index);
/* Optional: sets one named option of an edit filter's block from text, under the same rules
 * as SetExportOptionText. The command-line tool's --filter NAME:KEY=VALUE uses it. */
typedef MRPBOOL16 (*MRPSetFilterOptionTextFn)(MRPFILTEROPTIONS* options, const char* key,
                                              const char* value, char* error, int32_t errorSize,
                                              int32_t index);
/* Optional: writes into text (always terminated when textSize > 0) the named options, in the
 * KEY=VALUE,... form SetFilterOptionText takes, that make the filter's default block filter as
 * this one does, whatever set it (its dialog included). False when the settings cannot be said
 * that way or the text does not fit; the host then cannot keep them in a project. */
typedef MRPBOOL16 (*MRPGetFilterOptionTextFn)(const MRPFILTEROPTIONS* options, char* text,
                                              int32_t textSize, int32_t index);
typedef MRPBOOL16 (*MRPSetSizeFn)(int32_t width, int32_t height, MRPFILTEROPTIONS* options,
                                  int32_t index);
typedef MRPBOOL16 (*MRPSetPaletteFn)(const MRPRGBQUAD* colours, int32_t count,
                                     MRPFILTEROPTIONS* options, int32_t index);

/* Declarations of the exports, for plug-ins to define under their plain names. */
#define MRP_EXPORT __attribute__((visibility("default")))

MRP_EXPORT MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info);
MRP_EXPORT MRPBOOL16 DisplayAboutBox(MRPWINDOW parent);
MRP_EXPORT MRPBOOL16 GetImportInformation(MRPIMPORTINFO* info, int32_t index);
MRP_EXPORT MRPHANDLE OpenImport(const char* path, MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 GetMovieInformation(MRPHANDLE handle, MRPMOVIEINFO* info, int32_t index);
MRP_EXPORT int32_t GetStreamInfoSize(MRPHANDLE handle, int32_t stream, int32_t index);
MRP_EXPORT MRPBOOL16 GetStreamInformation(MRPHANDLE handle, MRPSTREAMINFO* info, int32_t stream,
                                          int32_t index);
MRP_EXPORT MRPBOOL16 ReadData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame, int32_t index);
MRP_EXPORT int32_t GetNearestKeyFrame(MRPHANDLE handle, int32_t stream, int32_t frame,
                                      int32_t index);
MRP_EXPORT MRPBOOL16 CloseImport(MRPHANDLE handle, int32_t index);
MRP_EXPORT MRPBOOL16 CanOpenFile(const char* path, int32_t index);
MRP_EXPORT MRPBOOL16 GetDefaultImportOptions(MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 ModifyDetaultImportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                                int32_t index);
MRP_EXPORT MRPBOOL16 GetExportInformation(MRPEXPORTINFO* info, int32_t index);
MRP_EXPORT MRPBOOL16 GetPreferredExportFormat(MRPSTREAMINFO** streams, int32_t index);
MRP_EXPORT MRPHANDLE OpenExport(const char* path, MRPMOVIEINFO* movie, MRPSTREAMINFO** streams,
                                MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 WriteData(MRPHANDLE handle, MRPSTREAMDATA** data, int32_t frame,
                               int32_t index);
MRP_EXPORT MRPBOOL16 CloseExport(MRPHANDLE handle, int32_t index);
MRP_EXPORT MRPBOOL16 GetDefaultExportOptions(MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 ModifyExportOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                         int32_t index);
MRP_EXPORT MRPBOOL16 SetExportOptionText(MRPFILTEROPTIONS* options, const char* key,
                                         const char* value, char* error, int32_t errorSize,
                                         int32_t index);
MRP_EXPORT MRPBOOL16 SetImportOptionText(const char* key, const char* value, char* error,
                                         int32_t errorSize, int32_t index);
MRP_EXPORT MRPHANDLE OpenExportFile(int32_t fd, const char* path, MRPMOVIEINFO* movie,
                                    MRPSTREAMINFO** streams, MRPFILTEROPTIONS* options,
                                    int32_t index);
MRP_EXPORT MRPBOOL16 IsStillExport(int32_t index);
MRP_EXPORT MRPBOOL16 GetExportOptionText(const MRPFILTEROPTIONS* options, char* text,
                                         int32_t textSize, int32_t index);
MRP_EXPORT MRPBOOL16 GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index);
MRP_EXPORT MRPBOOL16 GetFilterCaps(int32_t capability, int32_t index);
MRP_EXPORT MRPBOOL16 GetDefaultFilterOptions(MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 ModifyFilterOptions(MRPFILTEROPTIONS* options, MRPWINDOW parent,
                                         int32_t index);
MRP_EXPORT MRPBOOL16 GetPreferredFormat(void* format, int32_t index);
MRP_EXPORT MRPBOOL16 GetOutputFormat(MRPFILTEROPTIONS* options, void* input, void* output,
                                     int32_t index);
MRP_EXPORT MRPBOOL16 OpenFilterStream(MRPFILTEROPTIONS* options, void* input, void* output,
                                      int32_t index);
MRP_EXPORT MRPBOOL16 Filter(MRPFILTEROPTIONS* options, void* data, int32_t index);
MRP_EXPORT MRPBOOL16 CloseFilterStream(MRPFILTEROPTIONS* options, int32_t index);
MRP_EXPORT MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key,
                                         const char* value, char* error, int32_t errorSize,
                                         int32_t index);
MRP_EXPORT MRPBOOL16 GetFilterOptionText(const MRPFILTEROPTIONS* options, char* text,
                                         int32_t textSize, int32_t index);
MRP_EXPORT MRPBOOL16 SetSize(int32_t width, int32_t height, MRPFILTEROPTIONS* options,
                             int32_t index);
MRP_EXPORT MRPBOOL16 SetPalette(const MRPRGBQUAD* colours, int32_t count, MRPFILTEROPTIONS* options,
                                int32_t index);

#ifdef __cplusplus
}
#endif

MRP_STATIC_ASSERT(sizeof(MRPPLUGININFO) == 1044, "MRPPLUGININFO is 1044 bytes");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, name) == 8, "name offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, text1) == 264, "text1 offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, text2) == 520, "text2 offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, legal) == 776, "legal offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, importFilters) == 1032, "import count offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, exportFilters) == 1036, "export count offset");
MRP_STATIC_ASSERT(offsetof(MRPPLUGININFO, editFilters) == 1040, "edit count offset");
MRP_STATIC_ASSERT(sizeof(MRPIMPORTINFO) == 272, "MRPIMPORTINFO is 272 bytes");
MRP_STATIC_ASSERT(offsetof(MRPIMPORTINFO, extension) == 4, "extension offset");
MRP_STATIC_ASSERT(offsetof(MRPIMPORTINFO, name) == 8, "format name offset");
MRP_STATIC_ASSERT(offsetof(MRPIMPORTINFO, streamTypes) == 264, "stream types offset");
MRP_STATIC_ASSERT(offsetof(MRPIMPORTINFO, optionsSize) == 268, "options size offset");
MRP_STATIC_ASSERT(sizeof(MRPEDITFILTERINFO) == 364, "MRPEDITFILTERINFO is 364 bytes");
MRP_STATIC_ASSERT(offsetof(MRPEDITFILTERINFO, menu) == 8, "menu offset");
MRP_STATIC_ASSERT(offsetof(MRPEDITFILTERINFO, subMenu) == 40, "sub-menu offset");
MRP_STATIC_ASSERT(offsetof(MRPEDITFILTERINFO, item) == 72, "item offset");
MRP_STATIC_ASSERT(offsetof(MRPEDITFILTERINFO, description) == 104, "description offset");
MRP_STATIC_ASSERT(offsetof(MRPEDITFILTERINFO, optionsSize) == 360, "options size offset");
MRP_STATIC_ASSERT(sizeof(MRPIMAGEDATAFORMAT) == 1076, "MRPIMAGEDATAFORMAT is 1076 bytes");
MRP_STATIC_ASSERT(offsetof(MRPIMAGEDATAFORMAT, filterIndex) == 8, "filter index offset");
MRP_STATIC_ASSERT(offsetof(MRPIMAGEDATAFORMAT, header) == 12, "image header offset");
MRP_STATIC_ASSERT(offsetof(MRPIMAGEDATAFORMAT, colours) == 52, "colour table offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDDATAFORMAT, samplesPerFrame) == 12, "samples offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDDATAFORMAT, format) == 16, "wave format offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDDATAFORMAT, format) + sizeof(MRPWAVEFORMATEX) == 34,
                  "PCM sound data format is 34 bytes");
MRP_STATIC_ASSERT(offsetof(MRPFILTERDATA, source) == 8, "source image offset");
MRP_STATIC_ASSERT(offsetof(MRPFILTERDATA, destination) == 8 + sizeof(void*), "destination");
MRP_STATIC_ASSERT(sizeof(MRPFILTERDATA) == 8 + 2 * sizeof(void*), "MRPFILTERDATA size");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, source) == 8, "source samples offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, sourceLength) == 8 + sizeof(void*), "length");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, sourceFormat) == 8 + 2 * sizeof(void*), "fmt");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, destination) == 8 + 3 * sizeof(void*), "dst");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, destinationLength) == 8 + 4 * sizeof(void*),
                  "destination length offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDFILTERDATA, destinationFormat) == 8 + 5 * sizeof(void*),
                  "destination format offset");
MRP_STATIC_ASSERT(sizeof(MRPSOUNDFILTERDATA) == 8 + 6 * sizeof(void*), "sound filter data");

#endif /* MRPPLUGIN_H */
