// A source that passes the frames of its input through a chain of edit filters: an effect is
// applied by putting one of these over the movie, never by changing frames in place.
#pragma once

#include <memory>

#include "HXFilterProcess.h"
#include "HXVideoSource.h"

class HXProcessVideoSource : public HXVideoSource {
public:
    // The source shows input frames first..first + length - 1 (length -1: to the end).
    HXProcessVideoSource(HXVideoSourceManager* manager, int id, int input, int32_t first = 0,
                         int32_t length = -1);

    // Adds a filter of kind 0 or 1 to its chain and refreshes. A filter whose library does
    // not load is not added (the chain then passes frames through unchanged).
    bool SetFilter(std::unique_ptr<HXEditFilter> filter);
    const MRPSTREAMINFO* GetInputStreamInfo(int stream) const;
    // Conversions the system makes itself have no options in the script.
    void SetInternal(bool internal) { m_internal = internal; }
    bool IsInternal() const { return m_internal; }
    const HXFilterProcess& GetFilterProcess() const { return m_process; }
    int GetInput() const { return m_input; }
    // How long ModifyOptions and SetInput wait for the streams to close.
    void SetIdleWaitMilliseconds(uint32_t milliseconds) { m_idleWaitMs = milliseconds; }

    void ListInputs(std::vector<int>& inputs) const override;
    bool IsValid() const override { return m_valid; }
    bool OpenStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool CloseStream(int stream, const MRPSTREAMINFO* wanted) override;
    bool ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) override;
    bool CanReadConcurrently(const HXConcurrentReadDecisions& below) override;
    bool ReadFrameConcurrently(const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                               HXFrameScratch& scratch) override;
    bool GetKeyFrame(int32_t frame, int32_t& key) override;
    bool GetFirstFrame(int stream, int32_t& frame) override;
    bool GetLastFrame(int stream, int32_t& frame) override;
    bool HasOptions(int32_t first, int32_t last, uint32_t mask) override;
    bool HasAbout(int32_t first, int32_t last, uint32_t mask) override;
    bool ModifyOptions(HXWindow parent, int32_t first, int32_t last, uint32_t mask) override;
    bool ShowAbout(HXWindow parent, int32_t first, int32_t last, uint32_t mask) override;
    void Describe(int32_t first, int32_t last, uint32_t mask, std::string& text) override;
    bool Refresh() override;
    bool CanBeRemoved(int32_t first, int32_t last) override;
    bool CanChangeInput(int32_t first, int32_t last, uint32_t mask) override;
    bool SetInput(int input) override;

private:
    // Gives back what the first open of `stream` took: the filter process and the input.
    void Release(int stream);
    // Takes the input's descriptions again and negotiates the chains on them.
    bool Rebuild();
    bool AllKindsIndependent() const;
    // The input frames a read of input frame `f` goes through (from a key frame when the
    // reads are not in sequence) and the streams asked of the input; false when a stream is
    // not open. Updates nothing.
    bool PlanRead(const HXWantedStreams& wanted, int32_t f, HXWantedStreams& inner, int32_t& start,
                  bool& video);
    // The input frame of own frame `frame`; false past the range.
    bool InputFrame(int32_t frame, int32_t& f) const;

    HXStreamInfoArray m_inputInfo;
    HXFilterProcess m_process;
    int m_input;
    int32_t m_first;
    int32_t m_length;
    int32_t m_lastRead = -1;
    bool m_internal = false;
    bool m_valid = false;
    uint32_t m_idleWaitMs = 10000;
};
