// A filter bound to a file. One made for a temporary file removes it when it goes, which is
// how a rendered movie disappears once nothing reads it any more.
#pragma once

#include <string>
#include <string_view>

#include "HXFilter.h"

class HXFileFilter : public HXFilter {
public:
    ~HXFileFilter() override;

    virtual void SetFile(std::string_view path, bool deleteWhenDestroyed);

    std::string GetFile() const;
    bool GetDeleteFile() const;

protected:
    HXFileFilter() = default;
    // The path and the delete flag stay with the original.
    HXFileFilter(const HXFileFilter& other) : HXExclusiveObject(), HXFilter(other) {}

private:
    std::string m_path;
    uint32_t m_deleteFile = 0;
};
