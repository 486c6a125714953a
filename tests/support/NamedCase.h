// The cases of a parameterised test derive from TNamedCase: the Name names each test
// (TParamName) and stands for its case in a failure message, where the case would
// otherwise be printed as its bytes.
#pragma once

#include <concepts>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

struct TNamedCase
{
    const char* Name;

    // Found through the base class of the case; more constrained than the printer's own
    // template for any value, so it is the one chosen.
    template <class T>
    requires std::derived_from<T, TNamedCase>
    friend void PrintTo(const T& c, std::ostream* os) { *os << c.Name; }
};

struct TParamName
{
    template <class T> std::string operator()(const testing::TestParamInfo<T>& p) const
    {
        return std::string(p.param.Name);
    }
};
