#include "yat/spec/markdown.hpp"
#include "yat/base/utf8.hpp"
#include "yat/base/white_space.hpp"

#include <algorithm>
#include <iterator>

#include "text/text_util.hpp"

namespace yat::spec {
namespace {

enum Flag : unsigned { bold = 1, italic = 2, code = 4, strike = 8 };

constexpr int max_nesting = 32;

bool is_ascii_punctuation(char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

class InlineParser {
public:
    InlineParser(std::string_view source, const Font& base)
        : source_(source), base_(base), steps_left_(32 * source.size() + 1024) {}

    StyledText run() && {
        parse_inline(0, no_link, {});
        std::vector<TextRun> runs;
        runs.reserve(spans_.size());
        for (const Span& span : spans_) runs.push_back(make_run(span));
        return StyledText{std::move(text_), std::move(runs)};
    }

    std::size_t steps() const { return steps_; }

private:
    // A run while parsing: styles as flags and the link as an index into `links_`
    // (none is `no_link`), so placing and undoing runs moves a few words each.
    struct Span {
        std::size_t start;
        std::size_t end;
        unsigned flags;
        std::size_t link;
    };
    static constexpr std::size_t no_link = std::size_t(-1);

    // Consumes the source up to `closing` (or its end); true when it stopped at
    // `closing`.
    bool parse_inline(unsigned flags, std::size_t link, std::string_view closing) {
        std::size_t run_start = text_.size();
        while (pos_ < source_.size()) {
            charge(1);
            const std::string_view rest = source_.substr(pos_);
            if (!closing.empty() && rest.starts_with(closing)) {
                pos_ += closing.size();
                emit(run_start, text_.size(), flags, link);
                return true;
            }
            const char c = rest[0];
            if (c == '\\' && rest.size() > 1 && is_ascii_punctuation(rest[1])) {
                text_ += rest[1];
                pos_ += 2;
                continue;
            }
            if ((flags & code) || !markup_allowed()) {
                append_char();
                continue;
            }
            const char next = rest.size() > 1 ? rest[1] : '\0';
            switch (c) {
            case '*':
            case '_':
                if (next == c)
                    try_delimiter(rest.substr(0, 2), flags, flags | bold, link, run_start);
                else
                    try_delimiter(rest.substr(0, 1), flags, flags | italic, link, run_start);
                break;
            case '`':
                try_delimiter(rest.substr(0, 1), flags, flags | code, link, run_start);
                break;
            case '~':
                if (next == '~')
                    try_delimiter(rest.substr(0, 2), flags, flags | strike, link, run_start);
                else
                    append_char();
                break;
            case '[':
                try_link(flags, link, run_start);
                break;
            default:
                append_char();
            }
        }
        emit(run_start, text_.size(), flags, link);
        return false;
    }

    // Past the budget the steps are still counted: what is left to do then is bounded
    // by the source, and the count lets tests hold the whole parse to its size.
    void charge(std::size_t steps) {
        steps_left_ -= std::min(steps_left_, steps);
        steps_ += steps;
    }

    // Past the nesting limit or the work budget, delimiters are plain text.
    bool markup_allowed() const { return depth_ < max_nesting && steps_left_ > 0; }

    void try_delimiter(std::string_view delimiter, unsigned flags, unsigned inner_flags, std::size_t link,
                       std::size_t& run_start) {
        const Checkpoint checkpoint = save();
        pos_ += delimiter.size();
        ++depth_;
        const bool found = parse_inline(inner_flags, link, delimiter);
        --depth_;
        if (found) {
            emit(run_start, checkpoint.text_length, flags, link);
            run_start = text_.size();
            return;
        }
        undo(checkpoint);
        text_ += delimiter[0];  // the rest of the delimiter is examined afresh
        ++pos_;
    }

    void try_link(unsigned flags, std::size_t link, std::size_t& run_start) {
        const std::size_t close_bracket = source_.find(']', pos_ + 1);
        const std::size_t open_paren = close_bracket == std::string_view::npos ? close_bracket : close_bracket + 1;
        const std::size_t close_paren = open_paren < source_.size() && source_[open_paren] == '('
                                            ? source_.find(')', open_paren + 1)
                                            : std::string_view::npos;
        // The searches count against the work budget like the parse itself.
        charge((close_paren == std::string_view::npos ? source_.size() : close_paren) - pos_);
        if (close_paren == std::string_view::npos) {
            append_char();
            return;
        }
        const Checkpoint checkpoint = save();
        // A link inside link text keeps the outer target.
        std::size_t target = link;
        if (link == no_link) {
            target = links_.size();
            links_.emplace_back(trim_white_space(source_.substr(open_paren + 1, close_paren - open_paren - 1)));
        }
        ++pos_;
        ++depth_;
        // The link text must end at the bracket that precedes "(": when it
        // closes elsewhere (a nested link, an escaped bracket) the target found
        // above belongs to another bracket and "[" is plain text.
        const bool found = parse_inline(flags & ~unsigned{code}, target, "]") && pos_ == close_bracket + 1;
        --depth_;
        if (!found) {
            undo(checkpoint);
            append_char();
            return;
        }
        emit(run_start, checkpoint.text_length, flags, link);
        pos_ = close_paren + 1;
        run_start = text_.size();
    }

    struct Checkpoint {
        std::size_t text_length, span_count, link_count, position;
    };
    Checkpoint save() const { return {text_.size(), spans_.size(), links_.size(), pos_}; }
    void undo(const Checkpoint& c) {
        text_.resize(c.text_length);
        spans_.resize(c.span_count);
        links_.resize(c.link_count);
        pos_ = c.position;
    }

    // Appends the whole character at the current position.
    void append_char() {
        const DecodedScalar d = decode_utf8_scalar(source_, pos_);
        const std::size_t length = d.length == 0 ? 1 : d.length;
        text_.append(source_.substr(pos_, length));
        pos_ += length;
    }

    void emit(std::size_t start, std::size_t end, unsigned flags, std::size_t link) {
        if (start >= end || (flags == 0 && link == no_link)) return;
        // Every run of a link will hold its own copy of the target.
        if (link != no_link) charge(links_[link].size());
        // Runs are sorted and disjoint, and inner runs are produced before the text
        // that precedes them, so the new run goes before the runs at the back that
        // start at or after its end. Walking from the back passes exactly the runs the
        // insertion moves, and the walk is charged like the parse.
        auto at = spans_.end();
        while (at != spans_.begin() && std::prev(at)->start >= end) --at;
        charge(1 + static_cast<std::size_t>(spans_.end() - at));
        spans_.insert(at, Span{start, end, flags, link});
    }

    TextRun make_run(const Span& span) const {
        TextRun run;
        run.style.font = base_;
        run.style.italic = (span.flags & italic) != 0;
        run.style.monospaced = (span.flags & code) != 0;
        if (span.flags & bold) run.style.weight = FontWeight::Bold;
        if (span.flags & strike) run.strikethrough = Decoration{};
        if (span.link != no_link) {
            run.link = links_[span.link];
            run.foreground = Color::themed(ThemeColor::Link);
            run.underline = Decoration{};
        }
        run.start = span.start;
        run.end = span.end;
        return run;
    }

    std::string_view source_;
    const Font& base_;
    std::string text_;
    std::vector<Span> spans_;
    std::vector<std::string> links_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::size_t steps_left_;
    std::size_t steps_ = 0;
};

}  // namespace

StyledText parse_markdown_inline(std::string_view source, const Font& base) {
    return InlineParser(source, base).run();
}

StyledText parse_markdown_inline(std::string_view source, const Font& base, std::size_t& steps) {
    InlineParser parser(source, base);
    StyledText out = std::move(parser).run();
    steps = parser.steps();
    return out;
}

}  // namespace yat::spec
