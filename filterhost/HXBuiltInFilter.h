// Marks a filter as built into the program rather than supplied by a plug-in library.
#pragma once

class HXBuiltInFilter {
public:
    virtual ~HXBuiltInFilter() = default;

protected:
    HXBuiltInFilter() = default;
    HXBuiltInFilter(const HXBuiltInFilter&) = default;
    HXBuiltInFilter& operator=(const HXBuiltInFilter&) = default;
};
