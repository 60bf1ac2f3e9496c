// A presentation request (dialog, prompt or file picker) and its answer.
//
// Code that wants an answer builds a `PresentSpec` and awaits `present(spec)` on
// the UI thread's executor (yat-core); the backend shows it natively, or an
// automation script answers it. The texts, filters and button roles are carried
// to the backend unchanged; their meaning belongs to its native dialogs. Plain
// values, usable on any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace yat::spec {

struct FileTypeFilter {
    std::string label;
    std::vector<std::string> extensions;
    friend bool operator==(const FileTypeFilter&, const FileTypeFilter&) = default;
};

struct PresentSpec {
    struct Button {
        std::string label;
        std::uint8_t role = 0;  // 0 default, 1 cancel, 2 destructive
        friend bool operator==(const Button&, const Button&) = default;
    };
    struct Dialog {
        std::string title;
        std::optional<std::string> message;
        std::vector<Button> buttons;
        friend bool operator==(const Dialog&, const Dialog&) = default;
    };
    // A text-entry dialog.
    struct Prompt {
        std::string title;
        std::optional<std::string> message;
        std::string placeholder;
        std::string initial_text;
        std::string confirm_title;
        std::string cancel_title;
        friend bool operator==(const Prompt&, const Prompt&) = default;
    };
    struct OpenFiles {
        std::string title;
        std::vector<FileTypeFilter> filters;
        bool allow_multiple = false;
        friend bool operator==(const OpenFiles&, const OpenFiles&) = default;
    };
    struct OpenFolder {
        std::string title;
        friend bool operator==(const OpenFolder&, const OpenFolder&) = default;
    };
    struct SaveFile {
        std::string title;
        std::string suggested_name;
        std::vector<FileTypeFilter> filters;
        friend bool operator==(const SaveFile&, const SaveFile&) = default;
    };
    using Request = std::variant<Dialog, Prompt, OpenFiles, OpenFolder, SaveFile>;

    PresentSpec() = default;  // an empty dialog
    template <class V>
        requires std::constructible_from<Request, V&&>
    PresentSpec(V&& request) : request(std::forward<V>(request)) {}

    Request request;
    friend bool operator==(const PresentSpec&, const PresentSpec&) = default;
};

struct PresentAnswer {
    // The index of the chosen button.
    struct Button {
        std::uint64_t index = 0;
        friend bool operator==(const Button&, const Button&) = default;
    };
    // The entered text, or the one chosen path.
    struct Text {
        std::string text;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // Several chosen paths, in order.
    struct Paths {
        std::vector<std::string> paths;
        friend bool operator==(const Paths&, const Paths&) = default;
    };
    struct Cancelled {
        friend bool operator==(const Cancelled&, const Cancelled&) = default;
    };
    using Value = std::variant<Button, Text, Paths, Cancelled>;

    PresentAnswer() : value(Cancelled{}) {}
    template <class V>
        requires std::constructible_from<Value, V&&>
    PresentAnswer(V&& value) : value(std::forward<V>(value)) {}

    // The answer a native dialog reports as a result code, a number and a text:
    // 1 a button (the number), 2 a text, 3 paths (the text split at U+001F; an
    // empty text is no path), anything else cancelled.
    static PresentAnswer from_native(std::int32_t code, std::uint64_t number, std::string_view text) {
        switch (code) {
            case 1: return Button{number};
            case 2: return Text{std::string(text)};
            case 3: {
                Paths out;
                if (text.empty()) return out;
                for (std::size_t start = 0;;) {
                    const std::size_t end = text.find('\x1f', start);
                    out.paths.emplace_back(text.substr(start, end - start));
                    if (end == std::string_view::npos) return out;
                    start = end + 1;
                }
            }
            default: return Cancelled{};
        }
    }

    Value value;
    friend bool operator==(const PresentAnswer&, const PresentAnswer&) = default;
};

}  // namespace yat::spec
