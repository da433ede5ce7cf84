// The root of every filter: a lockable object with a valid flag. Built-in filters and the
// adapters of plug-in filters share it, so the rest of the program cannot tell them apart.
#pragma once

#include <cstdint>

#include "HXExclusiveObject.h"
#include "HXFilterDialogs.h"

class HXFilter : public virtual HXExclusiveObject {
public:
    ~HXFilter() override = default;

    // A filter whose construction failed is never registered and never handed out.
    virtual bool IsValid() const;
    virtual bool HasAboutBox();
    // The application's own about box unless a filter has one of its own.
    virtual bool DisplayAboutBox(HXWindow parent);
    // A plug-in filter keeps its library loaded between the two; built-in ones need nothing.
    virtual bool Acquire();
    virtual bool Release();

    // The dialogs this filter and its clones show; until set, ones that show nothing. The
    // registry's owner sets them on the prototypes; they must outlive every clone.
    void SetDialogs(HXFilterDialogs& dialogs) { m_dialogs = &dialogs; }
    HXFilterDialogs& Dialogs() const;

protected:
    HXFilter() = default;
    HXFilter(const HXFilter& other);
    HXFilter& operator=(const HXFilter&) = delete;

    void SetValid(bool valid) { m_valid = valid ? 1u : 0u; }

private:
    uint32_t m_valid = 1;
    HXFilterDialogs* m_dialogs = nullptr;
};
