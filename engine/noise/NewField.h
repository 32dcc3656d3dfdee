#pragma once

// Root of the seeded noise objects.
class NewField
{
public:
    virtual ~NewField() = default;
};
