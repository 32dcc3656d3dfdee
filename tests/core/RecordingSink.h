#pragma once

#include "core/support/ProgressUpdateSink.h"

#include <vector>

// Keeps every progress value it is given.
class RecordingSink : public ProgressUpdateSink
{
public:
    void Update(double progress) override { values.push_back(progress); }

    std::vector<double> values;
};
