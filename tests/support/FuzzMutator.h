#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// The fuzz tests' one mutator: byte-level changes to an input that was once
// valid, and tokens that trouble the format's reader. The short runs are part
// of every test run; longer ones by hand with BENTFOLD_FUZZ_RUNS and
// BENTFOLD_FUZZ_SEED.
class FuzzMutator {
public:
    // Puts a token where the format keeps its values; the default puts it at
    // `_at` over up to 7 bytes.
    using PlaceToken = std::function<void(FuzzMutator&, std::string&, size_t _at)>;

    FuzzMutator(uint64_t _seed, std::vector<std::string> _tokens, PlaceToken _place = nullptr)
        : m_random(_seed), m_tokens(std::move(_tokens)), m_place(std::move(_place)) {}

    static uint64_t EnvNumber(const char* _name, uint64_t _fallback) {
        const char* text = std::getenv(_name);
        return text && *text ? std::strtoull(text, nullptr, 10) : _fallback;
    }

    // One to four changes.
    std::string Mutate(std::string _text) {
        const int changes = 1 + int(Below(4));
        for (int i = 0; i < changes; ++i) Change(_text);
        return _text;
    }

    size_t Below(size_t _n) { return _n == 0 ? 0 : size_t(m_random() % _n); }
    const std::string& Token() { return m_tokens[Below(m_tokens.size())]; }

private:
    void Change(std::string& _text) {
        const size_t at = Below(_text.size() + 1);
        switch (Below(7)) {
        case 0: // flip a bit
            if (!_text.empty()) _text[Below(_text.size())] ^= char(1 << Below(8));
            break;
        case 1: // a random byte
            _text.insert(at, 1, char(Below(256)));
            break;
        case 2: // cut a piece out
            _text.erase(at, Below(16));
            break;
        case 3: // repeat a piece
            _text.insert(at, _text.substr(Below(_text.size() + 1), Below(24)));
            break;
        case 4: // a troublesome token in place of a value
            if (m_place) {
                m_place(*this, _text, at);
            } else {
                _text.replace(at, Below(8), Token());
            }
            break;
        case 5: // a troublesome token anywhere
            _text.insert(at, Token());
            break;
        default: // a torn write
            _text.resize(at);
            break;
        }
    }

    std::mt19937_64 m_random;
    std::vector<std::string> m_tokens;
    PlaceToken m_place;
};
