/*
 * Turns style sheet text into a list of StyleRule values. Comments are blanked first, then Reader
 * moves one position through the text rule by rule, cutting each into selectors and declarations
 * for Selector::Parse and StylePropertyParser::Parse. Problems are logged with their line and
 * reading goes on, except that a missing opening or closing brace ends it. The line numbers hold
 * only because blanking keeps the text's length and line breaks.
 */
#include "platform/ui/StyleSheet.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/base/Log.h"
#include "platform/ui/CssText.h"
#include "platform/ui/StylePropertyParser.h"

namespace Platform::Ui {

namespace {

// The text with every comment turned into spaces, line breaks kept, so positions keep their line.
std::string WithoutComments(std::string_view _text) {
    std::string out(_text);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (out[i] != '/' || out[i + 1] != '*') continue;
        std::size_t end = out.find("*/", i + 2);
        end = end == std::string::npos ? out.size() : end + 2;
        for (std::size_t k = i; k < end; ++k) {
            if (out[k] != '\n') out[k] = ' ';
        }
        i = end - 1;
    }
    return out;
}

// Holds views of the text and the name, not copies, so both have to outlive the reader.
class Reader {
public:
    Reader(std::string_view _text, std::string_view _name) : m_text(_text), m_name(_name) {
        for (std::size_t i = 0; i < m_text.size(); ++i) {
            if (m_text[i] == '\n') m_lineBreaks.push_back(i);
        }
    }

    std::vector<StyleRule> ReadRules() {
        std::vector<StyleRule> rules;
        while (true) {
            SkipSpace();
            if (m_pos >= m_text.size()) break;
            const int line = LineAt(m_pos);
            if (m_text[m_pos] == '@') {
                Warn(line, "at-rules are not supported; skipped");
                SkipAtRule();
                continue;
            }
            const std::size_t open = m_text.find('{', m_pos);
            if (open == std::string::npos) {
                Warn(line, "a selector without a block; the rest of the sheet is skipped");
                break;
            }
            // The block ends at the first closing brace, so rules cannot be nested.
            const std::size_t close = m_text.find('}', open + 1);
            if (close == std::string::npos) {
                Warn(line, "a block that is never closed; the rest of the sheet is skipped");
                break;
            }
            const std::string_view prelude = m_text.substr(m_pos, open - m_pos);
            const std::string_view body = m_text.substr(open + 1, close - open - 1);
            // Moving past the block before looking inside it lets reading go on after a rule that
            // is skipped.
            m_pos = close + 1;
            StyleRule rule;
            rule.line = line;
            if (ReadSelectors(prelude, rule, line)) {
                ReadDeclarations(body, open + 1, rule);
                rules.push_back(std::move(rule));
            }
        }
        return rules;
    }

private:
    bool ReadSelectors(std::string_view _prelude, StyleRule& _rule, int _line) {
        for (std::string_view part : CssText::Split(_prelude, ',')) {
            // One unsupported selector drops the whole rule, even when others in its list are
            // supported; the caller then discards the partly filled _rule.
            std::optional<Selector> selector = Selector::Parse(CssText::Trim(part));
            if (!selector) {
                Warn(_line, "unsupported selector '" + std::string(CssText::Trim(part)) + "'; rule skipped");
                return false;
            }
            _rule.selectors.push_back(std::move(*selector));
        }
        return true;
    }

    void ReadDeclarations(std::string_view _body, std::size_t _offset, StyleRule& _rule) {
        std::size_t position = _offset;
        for (std::string_view raw : CssText::Split(_body, ';')) {
            const std::size_t lead = raw.find_first_not_of(" \t\r\n");
            const int line = LineAt(position + (lead == std::string_view::npos ? 0 : lead));
            // position tracks where the next piece starts in the sheet text, with 1 added for the
            // semicolon between pieces. It advances before the checks below so that skipped pieces
            // still count.
            position += raw.size() + 1;
            const std::string_view declaration = CssText::Trim(raw);
            if (declaration.empty()) continue;
            // Only the first colon separates name and value; later ones stay in the value.
            const std::size_t colon = declaration.find(':');
            if (colon == std::string_view::npos) {
                Warn(line, "declaration without a value: '" + std::string(declaration) + "'");
                continue;
            }
            std::string error;
            if (!StylePropertyParser::Parse(CssText::Trim(declaration.substr(0, colon)),
                                            CssText::Trim(declaration.substr(colon + 1)), _rule.values, error)) {
                Warn(line, error);
            }
        }
    }

    void SkipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    }

    // Stops after a semicolon outside any block, or after the brace that closes the outermost one:
    // "@media x { a { } }" reaches depth 2 and ends when it is back at 0.
    void SkipAtRule() {
        int depth = 0;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == ';' && depth == 0) return;
            if (c == '{') ++depth;
            if (c == '}' && --depth <= 0) return;
        }
    }

    int LineAt(std::size_t _pos) const {
        const auto after = std::upper_bound(m_lineBreaks.begin(), m_lineBreaks.end(), _pos);
        return 1 + static_cast<int>(after - m_lineBreaks.begin());
    }

    void Warn(int _line, const std::string& _message) const {
        Log::Warning("[UI] Style sheet '" + std::string(m_name) + "' line " + std::to_string(_line) + ": " + _message);
    }

    std::string_view m_text;
    std::string_view m_name;
    std::size_t m_pos = 0;
    std::vector<std::size_t> m_lineBreaks;
};

} // namespace

StyleSheet::StyleSheet(std::string _name, std::vector<StyleRule> _rules)
    : m_name(std::move(_name)), m_rules(std::move(_rules)) {}

std::shared_ptr<StyleSheet> StyleSheet::Parse(std::string_view _text, std::string _name) {
    const std::string text = WithoutComments(_text);
    // _name is moved from only on the next line, after reading is done, because the reader's
    // warnings still use it.
    std::vector<StyleRule> rules = Reader(text, _name).ReadRules();
    return std::make_shared<StyleSheet>(std::move(_name), std::move(rules));
}

std::shared_ptr<StyleSheet> StyleSheet::Load(const std::filesystem::path& _path) {
    std::ifstream file(_path, std::ios::binary);
    if (!file) {
        Log::Error("[UI] Cannot read the style sheet " + _path.string());
        return nullptr;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), _path.filename().string());
}

} // namespace Platform::Ui
