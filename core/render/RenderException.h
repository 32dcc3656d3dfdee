#pragma once

#include <exception>

// A render failed; raised and caught by value.
class RenderException : public std::exception
{
};
