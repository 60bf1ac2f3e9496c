// Formatting a pattern: placeables, references, functions and selection.
//
// One `Scope` per call carries the arguments, the patterns on the current reference
// path (a pattern met again is a cycle), the work done so far (placeables, function
// arguments and named arguments expanded, the bytes of text arguments hold, the
// bytes written, the variants of selects looked at and the bytes of names looked
// up) and the errors. Each is charged before the work it counts is done. Once a
// limit is hit the scope is spent: every pattern and every call returns at once, so
// an exponential chain of references, a call with thousands of long arguments, a
// long text or name referred to a hundred times or a select of thousands of
// variants stays cheap. Texts of the resource and the arguments are passed as they
// stand, never copied.
#include <algorithm>
#include <array>

#include "yat/localization/fluent/bundle.hpp"

namespace yat::localization::fluent {

namespace {

constexpr std::string_view first_strong_isolate = "\u2068";
constexpr std::string_view pop_directional_isolate = "\u2069";

using Kind = Expression::Kind;

// The patterns on the current reference path. Paths are short: the inline room spares
// the common call an allocation.
class Path {
public:
    Path() {}  // leaves the inline room unset: clearing it would cost more than the walk
    bool contains(const Pattern* pattern) const {
        const auto shown = std::min(size_, inline_.size());
        return std::find(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(shown), pattern) !=
                   inline_.begin() + static_cast<std::ptrdiff_t>(shown) ||
               std::find(spilled_.begin(), spilled_.end(), pattern) != spilled_.end();
    }
    void push(const Pattern* pattern) {
        if (size_ < inline_.size()) {
            inline_[size_] = pattern;
        } else {
            spilled_.push_back(pattern);
        }
        ++size_;
    }
    void pop() {
        --size_;
        if (size_ >= inline_.size()) spilled_.pop_back();
    }

private:
    std::array<const Pattern*, 16> inline_;  // the first 16, unset past size_
    std::vector<const Pattern*> spilled_;
    std::size_t size_ = 0;
};

// `Args` read as the variables of a call.
class ArgsVariables final : public Variables {
public:
    explicit ArgsVariables(const Args* args) : args_(args) {}
    Variable find(std::string_view name) const override {
        const Value* value = args_ ? args_->get(name) : nullptr;
        return {value, {}, value != nullptr};
    }

private:
    const Args* args_;
};

struct Scope {
    Scope(const Bundle& bundle, const Variables& args, std::vector<ResolverError>* errors)
        : bundle(bundle), args(args), errors(errors) {}

    const Bundle& bundle;
    const Variables& args;
    std::vector<ResolverError>* errors;
    // Inside a term only the term's own named arguments are visible, and a missing
    // one is not an error (terms are often called without them).
    const Args* term_args = nullptr;
    bool in_term = false;
    Path travelled;
    FormatWork work;
    bool spent = false;

    void error(ResolverError::Kind kind, std::string name) {
        if (errors) errors->push_back({kind, std::move(name)});
    }

    void spend() {
        spent = true;
        error(ResolverError::Kind::too_many_placeables, {});
    }

    // Counts one placeable or argument expansion; false once the scope is spent.
    bool expand() {
        if (spent) return false;
        if (++work.expansions > max_placeables) spend();
        return !spent;
    }

    // Adds `amount` to the count `used` of a budget of `limit`; false, with nothing
    // added, once the scope is spent or the amount would pass the budget, so no
    // work past a budget is done.
    bool charge(std::size_t& used, std::size_t limit, std::size_t amount) {
        if (spent) return false;
        if (amount > limit - used) {
            spend();
            return false;
        }
        used += amount;
        return true;
    }
    // Bytes about to be written.
    bool charge_output(std::size_t bytes) { return charge(work.output_bytes, max_output_bytes, bytes); }
    // The variants of a select, before they are looked at.
    bool scan(std::size_t variants) { return charge(work.variants_scanned, max_variants_scanned, variants); }

    void write(std::string& out, std::string_view text) {
        if (charge_output(text.size())) out += text;
    }

    // Counts the text an argument holds; false once the scope is spent or the
    // text would pass the budget.
    bool hold(std::size_t bytes) { return charge(work.argument_bytes, max_argument_bytes, bytes); }
    // A name about to be looked up or given to a named argument.
    bool look_up(std::string_view name) { return charge(work.name_bytes, max_name_bytes, name.size()); }
    // The id and attribute a message or term reference looks up.
    bool look_up(const Expression& reference) { return look_up(reference.text) && look_up(reference.attribute); }
};

// A name as a stand-in shows it. Identifiers are ASCII, so any cut falls between
// characters.
void append_shown(std::string& text, std::string_view name) {
    if (name.size() <= max_shown_name_bytes) {
        text += name;
        return;
    }
    text += name.substr(0, max_shown_name_bytes);
    text += "\u2026";
}

// The stand-in text of a reference that could not be resolved, without braces:
// "-term.attribute", "FUNCTION()", "$variable".
std::string reference_text(const Expression& e) {
    std::string text;
    if (e.kind == Kind::term) text += '-';
    if (e.kind == Kind::variable) text += '$';
    append_shown(text, e.text);
    if (!e.attribute.empty()) {
        text += '.';
        append_shown(text, e.attribute);
    }
    if (e.kind == Kind::function) text += "()";
    return text;
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope);
void write_expression(std::string& out, const Expression& e, Scope& scope);
Value resolve(const Expression& e, Scope& scope);

void write_stand_in(std::string& out, const Expression& e, Scope& scope) {
    const std::string text = reference_text(e);
    if (!scope.charge_output(text.size() + 2)) return;
    out += '{';
    out += text;
    out += '}';
}

// A value as the bundle renders it, within the output budget: a text is weighed
// before it is copied.
void write_value(std::string& out, const Value& value, Scope& scope) {
    std::string rendered;
    scope.write(out, scope.bundle.value_text(value, rendered));
}

// Writes a referenced pattern unless it is already on the reference path.
void track(std::string& out, const Pattern& pattern, const Expression& reference, Scope& scope) {
    if (scope.travelled.contains(&pattern)) {
        scope.error(ResolverError::Kind::cyclic_reference, reference_text(reference));
        write_stand_in(out, reference, scope);
        return;
    }
    scope.travelled.push(&pattern);
    write_pattern(out, pattern, scope);
    scope.travelled.pop();
}

void write_message_reference(std::string& out, const Expression& e, Scope& scope) {
    if (!scope.look_up(e)) return;
    const Entry* message = scope.bundle.message(e.text);
    if (!message) {
        scope.error(ResolverError::Kind::unknown_message, reference_text(e));
        write_stand_in(out, e, scope);
        return;
    }
    const Pattern* pattern = e.attribute.empty() ? (message->value ? &*message->value : nullptr)
                                                 : message->attribute(e.attribute);
    if (!pattern) {
        scope.error(e.attribute.empty() ? ResolverError::Kind::no_value : ResolverError::Kind::unknown_attribute,
                    reference_text(e));
        write_stand_in(out, e, scope);
        return;
    }
    // A message sees the arguments of the call, also when a term refers to it.
    const Args* saved_args = scope.term_args;
    const bool saved_in_term = scope.in_term;
    scope.term_args = nullptr;
    scope.in_term = false;
    track(out, *pattern, e, scope);
    scope.term_args = saved_args;
    scope.in_term = saved_in_term;
}

// An argument's value with its text held; nothing once the scope is spent. A
// literal or a variable's text is lent, so holding it costs no copy; a text made
// of references was charged as it was written.
std::optional<Value> resolve_argument(const Expression& argument, Scope& scope) {
    Value value = resolve(argument, scope);
    const std::optional<std::string_view> text = text_of(value);
    if (!scope.hold(text ? text->size() : 0)) return std::nullopt;
    return value;
}

// Named arguments are literals, but a call may carry thousands of them and a
// thousand messages may refer to that call: each one is charged like a placeable,
// so the work of one formatting stays within the limit whatever the call's width.
Args resolve_named(const CallArguments* arguments, Scope& scope) {
    Args named;
    if (arguments) {
        // A call too wide for what is left is refused before its values are built.
        const auto room = static_cast<std::size_t>(std::max(0, max_placeables - scope.work.expansions));
        if (arguments->named.size() > room) {
            if (!scope.spent) {
                scope.work.expansions = max_placeables + 1;
                scope.spend();
            }
            return named;
        }
        for (const NamedArgument& a : arguments->named) {
            if (!scope.expand() || !scope.look_up(a.name)) break;
            std::optional<Value> value = resolve_argument(*a.value, scope);
            if (!value) break;
            named.set(a.name, std::move(*value));
        }
    }
    return named;
}

void write_term_reference(std::string& out, const Expression& e, Scope& scope) {
    const Args local = resolve_named(e.arguments.get(), scope);
    if (scope.spent || !scope.look_up(e)) return;
    const Entry* term = scope.bundle.term(e.text);
    const Pattern* pattern = !term                 ? nullptr
                             : e.attribute.empty() ? &*term->value
                                                   : term->attribute(e.attribute);
    if (!pattern) {
        scope.error(ResolverError::Kind::unknown_term, reference_text(e));
        write_stand_in(out, e, scope);
        return;
    }
    const Args* saved_args = scope.term_args;
    const bool saved_in_term = scope.in_term;
    scope.term_args = &local;
    scope.in_term = true;
    track(out, *pattern, e, scope);
    scope.term_args = saved_args;
    scope.in_term = saved_in_term;
}

// Not found, with no error, once the scope is spent.
Variable find_variable(const Expression& e, Scope& scope) {
    Variable variable;
    if (!scope.look_up(e.text)) return variable;
    if (scope.in_term) {
        const Value* value = scope.term_args ? scope.term_args->get(e.text) : nullptr;
        variable = {value, {}, value != nullptr};
    } else {
        variable = scope.args.find(e.text);
        if (!variable.found) scope.error(ResolverError::Kind::unknown_variable, reference_text(e));
    }
    return variable;
}

// Calls a function; nothing when the bundle has none of that name, whose arguments
// are then left alone, or when the scope is spent before they are all resolved.
// An argument that refers to a message or term, or is a placeable, expands like a
// placeable of a pattern, and all arguments are held at once, so both count. A
// call whose value the bundle keeps is made once, and charged as if made each time.
std::optional<Value> call_function(const Expression& e, Scope& scope) {
    if (!scope.look_up(e.text)) return std::nullopt;
    const Function* function = scope.bundle.function(e.text);
    if (!function) {
        scope.error(ResolverError::Kind::unknown_function, reference_text(e));
        return std::nullopt;
    }
    std::vector<Value> positional;
    for (const Expression& a : e.arguments->positional) {
        const bool expands = a.kind == Kind::message || a.kind == Kind::term || a.kind == Kind::placeable;
        if (expands && !scope.expand()) return std::nullopt;
        std::optional<Value> value = resolve_argument(a, scope);
        if (!value) return std::nullopt;
        positional.push_back(std::move(*value));
    }
    const Args named = resolve_named(e.arguments.get(), scope);
    if (scope.spent) return std::nullopt;
    std::optional<Value>* kept = scope.bundle.kept_value(e);
    if (kept && *kept) return **kept;
    Value value = (*function)(positional, named);
    if (kept) *kept = value;
    return value;
}

Number number_literal(const Expression& e) {
    Number n{e.number, {}};
    // A literal shows the fraction digits it was written with: 1.50 stays 1.50.
    if (e.fraction_digits) n.options.minimum_fraction_digits = e.fraction_digits;
    return n;
}

// The variant a select chooses; none once the scope is spent. The passes below
// look at each variant a few times at most: the select is charged once for all.
const Variant* select_variant(const Expression& select, Scope& scope) {
    const auto& variants = select.variants;
    const auto by_text = [&](std::string_view text) -> const Variant* {
        for (const Variant& v : variants)
            if (!v.key.is_number && v.key.name == text) return &v;
        return nullptr;
    };
    const auto fallback = [&] {
        return &*std::find_if(variants.begin(), variants.end(), [](const Variant& v) { return v.is_default; });
    };
    // A literal or a variable's text is matched where it stands: copied, a long one
    // would cost its length at every expansion of the select, which no budget counts.
    const Value selector = resolve(*select.inner, scope);
    if (!scope.scan(variants.size())) return nullptr;
    if (const std::optional<std::string_view> text = text_of(selector)) {
        if (const Variant* chosen = by_text(*text)) return chosen;
    } else if (const auto* n = std::get_if<Number>(&selector)) {
        // An exact numeric key wins over the plural category.
        for (const Variant& v : variants)
            if (v.key.is_number && v.key.number == n->value) return &v;
        if (std::any_of(variants.begin(), variants.end(), [](const Variant& v) { return !v.key.is_number; })) {
            const std::string category = scope.bundle.plural_category(*n);
            for (const Variant& v : variants)
                if (!v.key.is_number && v.key.name == category) return &v;
        }
    }
    return fallback();
}

Value resolve(const Expression& e, Scope& scope) {
    switch (e.kind) {
    case Kind::string_literal: return std::string_view(e.text);
    case Kind::number_literal: return number_literal(e);
    case Kind::variable: {
        const Variable variable = find_variable(e, scope);
        if (!variable.found) return Error{};
        if (!variable.value) return variable.text;
        if (const std::optional<std::string_view> text = text_of(*variable.value)) return *text;
        return *variable.value;
    }
    case Kind::function: {
        std::optional<Value> result = call_function(e, scope);
        return result ? std::move(*result) : Value(Error{});
    }
    case Kind::placeable:
        if (e.inner->kind != Kind::select) return resolve(*e.inner, scope);
        [[fallthrough]];
    default: {
        std::string text;
        write_expression(text, e, scope);
        return text;
    }
    }
}

void write_expression(std::string& out, const Expression& e, Scope& scope) {
    switch (e.kind) {
    case Kind::string_literal: scope.write(out, e.text); return;
    case Kind::number_literal: write_value(out, number_literal(e), scope); return;
    case Kind::variable: {
        const Variable variable = find_variable(e, scope);
        if (!variable.found) {
            write_stand_in(out, e, scope);
        } else if (variable.value) {
            write_value(out, *variable.value, scope);
        } else {
            scope.write(out, variable.text);  // the number formatter renders numbers only
        }
        return;
    }
    case Kind::message: write_message_reference(out, e, scope); return;
    case Kind::term: write_term_reference(out, e, scope); return;
    case Kind::function: {
        std::optional<Value> result = call_function(e, scope);
        if (scope.spent) return;
        if (!result) {
            write_stand_in(out, e, scope);
        } else if (std::holds_alternative<Error>(*result)) {
            scope.write(out, reference_text(e));  // NAME(), the function's own refusal
        } else {
            write_value(out, *result, scope);
        }
        return;
    }
    case Kind::placeable: write_expression(out, *e.inner, scope); return;
    case Kind::select:
        if (const Variant* chosen = select_variant(e, scope)) write_pattern(out, chosen->value, scope);
        return;
    }
}

void write_pattern(std::string& out, const Pattern& pattern, Scope& scope) {
    const bool many = pattern.elements.size() > 1;
    for (const PatternElement& element : pattern.elements) {
        if (scope.spent) return;
        if (!element.expression) {
            scope.write(out, element.text);
            continue;
        }
        if (!scope.expand()) return;
        const Kind kind = element.expression->kind;
        const bool isolate = scope.bundle.use_isolating() && many && kind != Kind::string_literal &&
                             kind != Kind::message && kind != Kind::term;
        // Both marks are charged at once, so an isolate is closed also when the
        // placeable inside it spends the scope.
        if (isolate && !scope.charge_output(first_strong_isolate.size() + pop_directional_isolate.size())) return;
        if (isolate) out += first_strong_isolate;
        write_expression(out, *element.expression, scope);
        if (isolate) out += pop_directional_isolate;
    }
}

}  // namespace

std::string Bundle::format_pattern(const Pattern& pattern, const Args* args,
                                   std::vector<ResolverError>* errors) const {
    FormatWork work;
    return format_pattern(pattern, args, errors, work);
}

namespace {

std::string format_in_scope(const Bundle& bundle, const Pattern& pattern, const Variables& variables,
                            std::vector<ResolverError>* errors, FormatWork& work) {
    work = {};
    if (pattern.elements.size() == 1 && !pattern.elements[0].expression) return pattern.elements[0].text;
    Scope scope(bundle, variables, errors);
    scope.travelled.push(&pattern);
    // Room for the texts and a short value per placeable, so that a short message
    // grows its text once at most.
    std::size_t room = 0;
    for (const PatternElement& element : pattern.elements) room += element.expression ? 16 : element.text.size();
    std::string out;
    out.reserve(room);
    write_pattern(out, pattern, scope);
    work = scope.work;
    return out;
}

}  // namespace

std::string Bundle::format_pattern(const Pattern& pattern, const Args* args, std::vector<ResolverError>* errors,
                                   FormatWork& work) const {
    return format_in_scope(*this, pattern, ArgsVariables(args), errors, work);
}

std::string Bundle::format_pattern(const Pattern& pattern, const Variables& variables) const {
    FormatWork work;
    return format_in_scope(*this, pattern, variables, nullptr, work);
}

}  // namespace yat::localization::fluent
