// The views tests' fixture: native views made through a backend, each element
// destroyed with the fixture, and the trace lines of one entry.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui::testing {

struct Views {
    WinuiBackend backend;
    std::vector<NativeHandle> made;
    ~Views() {
        // As the tree releases them: records kept beside a view go with it.
        for (NativeHandle h : made) backend.release_view(h);
    }
    template <class T>
    NativeHandle create(std::string_view kind, const T& props, std::uint64_t node = 7) {
        made.push_back(winui_create_native(backend, kind, core::PropsRef::of(props), node));
        return made.back();
    }
    core::Size measure(NativeHandle view, std::string_view kind, core::Proposal proposal = {}) {
        return winui_measure_native(backend, view, kind, proposal);
    }
};

template <class T>
void patch(WinuiBackend& backend, NativeHandle view, std::string_view kind, T value) {
    winui_update_native(backend, view, kind, core::BoxedProps::make(std::move(value)), std::nullopt);
}

inline std::vector<std::string> with_prefix(const std::vector<std::string>& trace, std::string_view prefix) {
    std::vector<std::string> out;
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [&](const std::string& line) { return line.starts_with(prefix); });
    return out;
}

}  // namespace yat::winui::testing
