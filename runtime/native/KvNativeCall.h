#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/api/KvApi.h"
#include "runtime/native/KvNative.h"

// The steps every KvNative wrapper shares: wait for the advance in flight
// (skipped by the NoWait forms), preset the result, call, check the status.
struct KvNativeCall {
    template <class F, class... A> static void Run(F _function, A... _arguments) {
        KvNative::AsyncSync();
        RunNoWait(_function, _arguments...);
    }
    template <class F, class... A> static void RunNoWait(F _function, A... _arguments) {
        KvNative::CheckError(_function(_arguments...));
    }
    // The core function's one output, which follows the arguments; `_preset` when it fails.
    template <class T, class F, class... A> static T Get(T _preset, F _function, A... _arguments) {
        KvNative::AsyncSync();
        return GetNoWait(_preset, _function, _arguments...);
    }
    template <class T, class F, class... A> static T GetNoWait(T _preset, F _function, A... _arguments) {
        T out = _preset;
        KvNative::CheckError(_function(_arguments..., out));
        return out;
    }
    template <class F, class... A> static bool GetYes(F _function, A... _arguments) {
        return Get<int32_t>(0, _function, _arguments...) != 0;
    }
    template <class F, class... A> static bool GetYesNoWait(F _function, A... _arguments) {
        return GetNoWait<int32_t>(0, _function, _arguments...) != 0;
    }

    static int32_t Flag(bool _yes) { return _yes ? 1 : 0; }

    // The first element of an array argument that must cover `_count` elements
    // of `_width` entries each (at least one entry in any case); throws
    // std::invalid_argument naming the argument otherwise.
    template <class T> static T* First(std::span<T> _array, const char* _name, int32_t _count, int32_t _width = 1) {
        if (_array.data() == nullptr || _array.empty())
            throw std::invalid_argument(std::string("KvNative: the array argument '") + _name +
                                        "' is missing or empty");
        const std::size_t needed = _count > 0 ? static_cast<std::size_t>(_count) * static_cast<std::size_t>(_width) : 1;
        if (_array.size() < needed)
            throw std::invalid_argument(std::string("KvNative: the array argument '") + _name + "' holds " +
                                        std::to_string(_array.size()) + " entries, fewer than the " +
                                        std::to_string(needed) + " the call covers");
        return _array.data();
    }
};
