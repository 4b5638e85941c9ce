#pragma once
// What the tests compare of the sandbox's e-Transport rules and ANAF's
// compiled rules run with Saxon: the failed assertions as (flag, text) pairs,
// and lists of texts in one order.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "anaf-sandbox/ruleengine.h"
#include "saxon.h"

namespace vx::sandbox::test {

// The failed assertions (the reports of the Typemodel pattern are warnings the table leaves out).
inline std::multiset<std::pair<std::string, std::string>> flagged(const std::vector<vx::test::SvrlFailure>& svrl)
{
    std::multiset<std::pair<std::string, std::string>> out;
    for (const auto& f : svrl)
        if (!f.report) out.insert({f.flag, f.text});
    return out;
}

inline std::multiset<std::pair<std::string, std::string>> flagged(const rules::Outcome& outcome)
{
    std::multiset<std::pair<std::string, std::string>> out;
    for (const auto& f : outcome.failures) out.insert({f.flag == rules::Flag::Fatal ? "fatal" : "", f.text});
    return out;
}

inline std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace vx::sandbox::test
