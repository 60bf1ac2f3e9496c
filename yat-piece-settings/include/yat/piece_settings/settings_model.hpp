// The settings window as the application and the providers describe it: plain
// records (groups of sections of rows, plus an about record) that the window's
// pages are built from, and the builder that turns them into the thread's one
// `SettingsState` (settings_registry.hpp).
//
// Texts are sources (a fixed text or a shared closure read under the current
// locale); closures are shared, so copying a record shares them and never calls
// them. A group keeps its `dynamic_sections` closure: `materialize` gives the copy
// that a page shows, with the closure's sections appended, and pages that depend
// on it materialise again when what it read changes.
//
//     SettingsGroup sync;
//     sync.id = "sync";
//     sync = std::move(sync).row(SettingsRow::note(std::string("Not connected")));
//
// The one trap: `SettingsGroup::row` extends the last section only while it has
// neither header nor footer, so a headed section added with `section` is never
// grown by a later `row`. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "yat/core/element_id/element_id.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/pieces/sources/value_source.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/spec/app_spec.hpp"
#include "yat/spec/symbol_icon.hpp"

namespace yat::piece_settings {

using pieces::BoolSource;
using pieces::TextSource;

// Builds the piece a navigation row, a custom row, a footer or a named page shows.
using PageBuilder = std::shared_ptr<const std::function<core::BoxedPiece()>>;
using Predicate = std::shared_ptr<const std::function<bool()>>;
// One page of the compact layout's stack: no text is the About page, "page:" and
// a name a named page, any other text a group's id. As a route its segment is
// "about" for the About page and the text itself otherwise; every segment parses.
struct SettingsRoute {
    std::optional<std::string> page;

    SettingsRoute() = default;
    SettingsRoute(std::nullopt_t) {}
    SettingsRoute(std::optional<std::string> text) : page(std::move(text)) {}
    SettingsRoute(std::string text) : page(std::move(text)) {}
    SettingsRoute(const char* text) : page(std::string(text)) {}

    std::string segment() const { return page ? *page : std::string("about"); }
    std::string title() const;  // `settings_page_title`
    static std::optional<SettingsRoute> parse(std::string_view segment) {
        if (segment == "about") return SettingsRoute();
        return SettingsRoute(std::string(segment));
    }
    friend bool operator==(const SettingsRoute&, const SettingsRoute&) = default;
};
// The page stack of the compact layout, first pushed first.
using PageStack = std::vector<SettingsRoute>;

// An absent optional source counts as true.
bool evaluate(const std::optional<BoolSource>& source);
// An absent predicate counts as true.
bool evaluate(const Predicate& predicate);

// ---- About ------------------------------------------------------------------------------

struct SettingsLink {
    TextSource label;
    std::string url;
};

struct SettingsAbout {
    std::optional<TextSource> name;     // none: "Tavrin"
    std::optional<std::string> version;  // none: the registered AppSpec's version
    std::optional<std::string> build;
    std::optional<TextSource> tagline;
    std::optional<std::string> icon;
    std::vector<SettingsLink> links;
    std::optional<std::string> privacy_url;
    std::optional<TextSource> acknowledgements;
    std::optional<TextSource> licenses;
    std::optional<TextSource> copyright;
    // A piece that replaces the whole about page; a null piece keeps the standard one.
    PageBuilder custom_page;

    // Version and build set, every other field absent.
    static SettingsAbout create(std::string version, std::string build);
    SettingsAbout link(TextSource label, std::string url) &&;
};

// "Version 1.0.2 (63)": the version (else the registered AppSpec's) with the build
// in parentheses when there is a non-empty one; none without any version.
std::optional<std::string> about_version_text(const SettingsAbout& about);

// The fixed name the pages show for an about record without one.
inline constexpr std::string_view default_app_name = "Tavrin";

// ---- Rows -------------------------------------------------------------------------------

namespace kind {

struct Toggle {
    reactive::Signal<bool> value;
};
struct Picker {
    std::vector<TextSource> labels;
    reactive::Signal<std::uint64_t> selection;  // index into `labels`
    bool segmented = false;
};
struct Slider {
    reactive::Signal<double> value;
    double min = 0;
    double max = 1;
    std::optional<double> step;
    std::shared_ptr<const std::function<std::string(double)>> format;  // the value label; none: no label
};
struct Stepper {
    reactive::Signal<double> value;
    double step = 1;
    double min = 0;
    double max = 0;
};
struct TextField {
    reactive::Signal<std::string> text;
    std::optional<TextSource> placeholder;
    bool secure = false;
};
struct Action {
    std::shared_ptr<const std::function<void()>> action;
    std::optional<BoolSource> busy;
    std::optional<TextSource> confirm_message;  // none: the action runs at once
    std::optional<TextSource> confirm_button;
};
// A link that asks before it opens: through `callback` when there is one, else
// it opens only when `open` is set.
struct LinkConfirmation {
    Predicate callback;
    bool open = false;
};
struct Link {
    std::string url;
    std::optional<LinkConfirmation> confirmation;  // none: opens at once
};
struct Navigation {
    PageBuilder page;
};
struct Value {
    TextSource text;
    bool copyable = false;
};
struct Note {};
struct Custom {
    PageBuilder build;
};

}  // namespace kind

// The kinds in their fixed order: the order is the kind's index.
using SettingsRowKind = std::variant<kind::Toggle, kind::Picker, kind::Slider, kind::Stepper, kind::TextField,
                                     kind::Action, kind::Link, kind::Navigation, kind::Value, kind::Note, kind::Custom>;

struct SettingsRow {
    TextSource label;
    SettingsRowKind kind = kind::Note{};
    std::optional<TextSource> detail;
    std::optional<BoolSource> enabled;  // none: enabled
    std::optional<core::ElementId> element_id;
    std::optional<core::ImageSource> icon;  // a name or shared bytes, shown 40 x 40 in front of the row
    Predicate visible;                // asked each time the row's section is built

    static SettingsRow note(TextSource label) {
        SettingsRow row;
        row.label = std::move(label);
        return row;
    }
    // The row with its element id replaced.
    SettingsRow with_element_id(core::ElementId id) &&;
};

struct SettingsSection {
    std::vector<SettingsRow> rows;
    std::optional<TextSource> header;
    std::optional<TextSource> footer;

    SettingsSection row(SettingsRow row) &&;
};

// ---- Groups -----------------------------------------------------------------------------

// None, a built-in symbol icon, or an image name.
using GroupSymbol = std::variant<std::monostate, spec::SymbolIcon, std::string>;

struct SettingsGroup {
    std::string id;  // unique among the window's groups; routes and element ids use it
    TextSource title;
    std::optional<TextSource> subtitle;
    GroupSymbol symbol;
    std::optional<core::ImageSource> image;  // drawn 40 x 40 instead of the symbol; the sidebar shows the symbol
    std::vector<SettingsSection> sections;
    // Sections appended after the static ones at every materialisation.
    std::shared_ptr<const std::function<std::vector<SettingsSection>()>> dynamic_sections;
    PageBuilder footer_builder;  // placed after the last section of the group's page
    Predicate available;         // false: the group is in no list and cannot be opened
    std::int32_t order = 0;      // ascending; a provider's order replaces it
    bool own_card = false;       // a card of its own on the compact root page

    // Appends the row to the last section while that one has neither header nor
    // footer; otherwise to a new headerless section.
    SettingsGroup row(SettingsRow row) &&;
    SettingsGroup section(SettingsSection section) &&;
    // A copy whose sections are the static ones followed by those the dynamic
    // closure gives now (called once), without the closure.
    SettingsGroup materialize() const;
    bool is_available() const { return evaluate(available); }
};

// ---- Builder ----------------------------------------------------------------------------

struct SettingsProvider;
struct SettingsState;

struct SettingsBuilder {
    std::vector<SettingsGroup> groups;                  // the application's, in order
    std::vector<const SettingsProvider*> providers;     // added explicitly, besides the linked ones
    std::vector<std::string> disabled_providers;        // provider ids left out
    std::optional<SettingsAbout> about;
    std::optional<TextSource> title;                    // none: `default_settings_title`
    spec::WindowSize window_size{560, 640};
    std::optional<bool> compact;                        // none: the host decides
    bool skip_linked_providers = false;

    SettingsBuilder with_about(SettingsAbout about) &&;
    SettingsBuilder group(SettingsGroup group) &&;
    SettingsBuilder provider(const SettingsProvider& provider) &&;
    SettingsBuilder disable_provider(std::string id) &&;
    SettingsBuilder with_title(TextSource title) &&;
    SettingsBuilder with_compact(bool compact) &&;

    // Merges the providers' and the application's groups into the thread's new
    // settings state and registers its windows and routes (settings_registry.hpp).
    std::shared_ptr<SettingsState> build() &&;
};

}  // namespace yat::piece_settings
