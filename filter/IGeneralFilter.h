#pragma once

#include "core/parameters/ParameterMap.h"
#include "core/support/QMResult.h"

#include <QString>

#include <utility>

// The filter interface that hosts drive. Hosts never delete through it: the handle they hold
// is a shared pointer whose deleter is DeleteGeneralFilter.
class IGeneralFilter
{
public:
    // Runs the filter dialog modally: 0 accepted, 1 cancelled, -1 failed, -108 out of memory.
    virtual QMResult ShowDialog() = 0;
    // Renders the host's current image with the current parameters.
    virtual QMResult Render() = 0;
    // Merges a map (or the stored setting it names) into the current parameters.
    virtual QMResult SetParameters(const ParameterMap& parameters) = 0;
    virtual QMResult GetParameters(ParameterMap* parameters) = 0;
    virtual QString GetFilterTypeName() = 0;
    virtual QString GetFilterId() = 0;
    // The factory settings folder; empty when it does not exist. Never created.
    virtual QString GetSharedSettingsFolder() = 0;
    // The user's settings folder, created when missing; empty when it cannot be had.
    virtual QString GetUserSettingsFolder() = 0;
    // The filter's constant answers for hosts.
    virtual int Capability1() = 0;
    virtual int Capability4() = 0;
    virtual int Capability5() = 0;
    virtual int Capability6() = 0;
    virtual std::pair<int, int> CapabilityPair() = 0;
    virtual int Capability3() = 0;
    virtual int Capability2() = 0;

protected:
    ~IGeneralFilter() = default;
};
