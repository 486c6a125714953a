// Names parameterised tests after their case's Name field, so a failure says which case.
#pragma once

#include <gtest/gtest.h>
#include <string>

struct TParamName
{
    template <class T>
    std::string operator()(const testing::TestParamInfo<T>& p) const
    {
        return std::string(p.param.Name);
    }
};
