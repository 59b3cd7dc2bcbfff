#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/StyleRule.h"

namespace Platform::Ui {

// A parsed style sheet in the supported CSS subset. Sheets are attached to elements and apply to
// that element and its descendants.
class StyleSheet {
public:
    StyleSheet(std::string _name, std::vector<StyleRule> _rules);

    // Parses sheet text. Never fails: a rule or declaration outside the subset is skipped with a
    // warning naming the sheet and the line, and the rest is kept.
    static std::shared_ptr<StyleSheet> Parse(std::string_view _text, std::string _name = {});
    // Reads and parses a sheet file; none, with an error logged, when the file cannot be read.
    static std::shared_ptr<StyleSheet> Load(const std::filesystem::path& _path);

    const std::string& name() const { return m_name; }
    const std::vector<StyleRule>& rules() const { return m_rules; }

private:
    std::string m_name;
    std::vector<StyleRule> m_rules;
};

} // namespace Platform::Ui
