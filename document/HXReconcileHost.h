// What inserting and reconciling need from the document that owns the source manager: the
// filters that convert depth and size, and the queries. The manager finds it by asking its
// document; a document without one gets no conversions and every question cancelled.
#pragma once

class HXDocumentDialogs;
class HXFilterRegistry;
class HXVideoSourceManager;

class HXReconcileHost {
public:
    virtual ~HXReconcileHost() = default;
    virtual HXFilterRegistry* GetFilterRegistry() const = 0;
    virtual HXDocumentDialogs& GetDialogs() const = 0;

protected:
    HXReconcileHost() = default;
    HXReconcileHost(const HXReconcileHost&) = default;
    HXReconcileHost& operator=(const HXReconcileHost&) = default;
};

// The host of the manager's document; null when it has none.
HXReconcileHost* FindReconcileHost(const HXVideoSourceManager& manager);
