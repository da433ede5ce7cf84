// Small filters whose answers a test sets, to drive the registry's lookups.
#pragma once

#include <memory>
#include <string>

#include "HXEditFilter.h"
#include "HXExportFilter.h"
#include "HXFilterExtension.h"
#include "HXImportFilter.h"

// Only lookups can be driven with this reader: opening succeeds, but stream information and data
// are refused, so no movie can be read through it.
class FakeImportFilter : public HXImportFilter {
public:
    // With recognises left empty the filter claims no file by its path. With clonesValid false the
    // filter itself stays valid and only its clones are not, which imitates a reader that is found
    // but cannot be used.
    FakeImportFilter(std::string extension, std::string name, uint32_t streamTypes,
                     std::string recognises = {}, bool clonesValid = true)
        : m_recognises(std::move(recognises)), m_clonesValid(clonesValid) {
        SetRecordText(m_importInfo.extension, extension);
        SetRecordText(m_importInfo.name, name);
        m_importInfo.streamTypes = streamTypes;
    }

    bool Open() override { return true; }
    bool Close() override { return true; }
    bool GetStreamInfo(MRPSTREAMINFO*, int) override { return false; }
    bool ReadData(std::span<MRPSTREAMDATA*>, int32_t) override { return false; }
    bool GetStreamInfoSize(int, uint32_t&) override { return false; }
    bool GetNearestKeyFrame(int, int32_t frame, int32_t& key) override {
        // Each frame counts as its own key frame: asked for frame 7, it answers 7.
        key = frame;
        return true;
    }
    // Recognises files whose path contains the given text.
    bool CanOpenFile(std::string_view path) override {
        // The test for an empty text is needed because find reports an empty string at position 0
        // of any path, which would make the filter claim every file. The match is case-sensitive.
        return !m_recognises.empty() && path.find(m_recognises) != std::string_view::npos;
    }
    std::unique_ptr<HXImportFilter> Clone(std::string_view path) override {
        auto clone = std::make_unique<FakeImportFilter>(*this);
        // The copy is bound to the new path without the delete flag, so destroying a clone leaves
        // the file alone. Since m_clonesValid is copied too, clones of a clone follow the same
        // setting.
        clone->SetFile(path, false);
        if (!m_clonesValid) {
            clone->SetValid(false);
        }
        return clone;
    }
    std::string Name() const { return std::string(RecordText(m_importInfo.name)); }
    void MakeInvalid() { SetValid(false); }

    // HXExclusiveObject is a virtual base, so this most derived class has to construct it. It is
    // built afresh while the other state is copied. Clone depends on this constructor, and
    // make_unique needs it to be public.
    FakeImportFilter(const FakeImportFilter& other)
        : HXExclusiveObject(), HXImportFilter(other), m_recognises(other.m_recognises),
          m_clonesValid(other.m_clonesValid) {}

private:
    std::string m_recognises;
    bool m_clonesValid;
};

// Every writing call reports success without storing anything, and there is no switch for invalid
// clones as in the import fake.
class FakeExportFilter : public HXExportFilter {
public:
    FakeExportFilter(std::string extension, std::string name, uint32_t streamTypes) {
        SetRecordText(m_exportInfo.extension, extension);
        SetRecordText(m_exportInfo.name, name);
        m_exportInfo.streamTypes = streamTypes;
    }
    FakeExportFilter(const FakeExportFilter& other) : HXExclusiveObject(), HXExportFilter(other) {}

    bool Open(const MRPMOVIEINFO&, std::span<MRPSTREAMINFO* const>) override { return true; }
    bool Close() override { return true; }
    bool WriteData(std::span<MRPSTREAMDATA* const>, int32_t) override { return true; }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const>) override { return true; }
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override {
        auto clone = std::make_unique<FakeExportFilter>(*this);
        clone->SetFile(path, false);
        return clone;
    }
    std::string Name() const { return std::string(RecordText(m_exportInfo.name)); }
};

class FakeEditFilter : public HXEditFilter {
public:
    // The filter has at most one capability. The default of -1 matches no code from 0 upwards, so
    // such a filter has none of those.
    FakeEditFilter(std::string item, int32_t capability = -1) : m_capability(capability) {
        SetRecordText(m_editInfo.item, item);
    }

    bool GetCaps(int32_t code, bool& value) override {
        // The return value says that the question was answered, and value holds the answer. With
        // m_capability 3, code 3 gives true and code 4 gives false, and both calls return true.
        value = code == m_capability;
        return true;
    }
    bool Filter(void*) override { return true; }
    bool GetPreferredFormat(void*) override { return true; }
    std::unique_ptr<HXEditFilter> Clone() override {
        // The clone is constructed anew instead of copied, so its state has to be carried over by
        // hand: the whole record replaces the blank item, and an invalid filter passes on its
        // invalidity. A new field would have to be added here.
        auto clone = std::make_unique<FakeEditFilter>("", m_capability);
        clone->m_editInfo = m_editInfo;
        if (!IsValid()) {
            clone->SetValid(false);
        }
        return clone;
    }
    void MakeInvalid() { SetValid(false); }

private:
    int32_t m_capability;
};
