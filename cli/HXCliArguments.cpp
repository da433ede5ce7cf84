/*
 * Turns the argument strings into an HXCliArguments in one walk from left to right. ParseArguments
 * finds the command's row in Rules() and uses it with two sets of names to tell files, edits and
 * plain options apart and to see which take a value. Operation converts an edit into an
 * HXCliOperation, queued in the order given, while CommonOption stores settings straight into the
 * result. A failure ends the walk with a message in `error`. `parsed` has to start out fresh,
 * because its lists are appended to and what it already holds steers later decisions.
 */
#include "HXCliArguments.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include "HXThreadSetting.h"

namespace {

using Kind = HXCliOperation::Kind;

// What one command accepts. The two counts cover the arguments after the command's name that are
// not options; for build these are the output and at least one still.
struct CommandRules {
    std::string_view name;
    std::size_t minimumPositional;
    std::size_t maximumPositional;
    // True admits the names in kOperations as a group, so `options` does not repeat them. It is
    // false for render, so "render --crop" is refused.
    bool operations;
    std::set<std::string_view> options;
};

// The table is built on the first call and then stays in place, so ParseArguments can hold a
// pointer to one of its rows.
const std::vector<CommandRules>& Rules() {
    static const std::vector<CommandRules> rules = {
        {"info", 1, 1, false, {"--json", "--import", "--answer"}},
        {"filters", 0, 0, false, {"--json"}},
        {"convert",
         2,
         2,
         true,
         {"--range", "--streams", "--answer", "--export-option", "--script", "--import",
          "--progress", "--quiet", "--threads", "--cache-mb", "--save-project", "--preset",
          "--save-preset"}},
        {"render",
         2,
         2,
         false,
         {"--range", "--streams", "--answer", "--export-option", "--script", "--progress",
          "--quiet", "--threads", "--cache-mb", "--preset"}},
        {"frame",
         3,
         3,
         true,
         {"--streams", "--answer", "--script", "--import", "--quiet", "--threads", "--cache-mb"}},
        {"build",
         2,
         SIZE_MAX,
         true,
         {"--range", "--streams", "--answer", "--export-option", "--script", "--progress",
          "--quiet", "--sort", "--threads", "--cache-mb", "--preset"}},
        {"palette", 2, 2, false, {"--riff", "--import"}},
    };
    return rules;
}

// Options that must have a value, after '=' or as the next argument. A name missing here is
// refused when written with '=', and the argument after it is read on its own.
const std::set<std::string_view> kValueOptions = {
    "--select",  "--at",       "--fps",          "--resize",        "--filter",     "--insert",
    "--replace", "--answer",   "--range",        "--export-option", "--streams",    "--import",
    "--threads", "--cache-mb", "--save-project", "--preset",        "--save-preset"};

// A name added here also needs handling in Operation, which otherwise fails with "unknown
// operation".
const std::set<std::string_view> kOperations = {
    "--select", "--at",     "--delete", "--crop",    "--reverse", "--pingpong", "--fps",
    "--resize", "--filter", "--insert", "--replace", "--undo",    "--redo",     "--revert"};

// Succeeds only when from_chars uses up the whole text: "12" passes, "12a", " 12" and "+12" do
// not. A minus sign is accepted, so callers check the lower bound themselves.
bool ParseInt(std::string_view text, int64_t& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc() && last == end;
}

bool ParseSize(std::string_view text, int32_t& width, int32_t& height) {
    const std::size_t x = text.find_first_of("xX");
    int64_t w = 0;
    int64_t h = 0;
    // The npos test has to come first: npos + 1 wraps to 0, so "320" would otherwise pass as 320
    // by 320. "320x240x2" fails because "240x2" is not wholly a number. The outputs are written
    // only on success.
    if (x == std::string_view::npos || !ParseInt(text.substr(0, x), w) ||
        !ParseInt(text.substr(x + 1), h) || w < 1 || h < 1 || w > 32767 || h > 32767) {
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// Tries the names in turn and returns at the first match. After a failure `op` may be partly
// filled; ParseArguments then drops it.
bool Operation(std::string_view option, std::string_view value, HXCliOperation& op,
               std::string& error) {
    op.text = std::string(option) + (value.empty() ? "" : " " + std::string(value));
    // Returns false so that a check can end in `|| bad(...)`, which sets the error only if the
    // check failed.
    const auto bad = [&](std::string_view form) {
        error = std::string(option) + " takes " + std::string(form) + ", not '" +
                std::string(value) + "'";
        return false;
    };
    if (option == "--select") {
        if (value == "none") {
            op.kind = Kind::SelectNone;
            return true;
        }
        op.kind = Kind::Select;
        return ParseFrameRange(value, op.first, op.last) || bad("FIRST-LAST or none");
    }
    if (option == "--at") {
        op.kind = Kind::At;
        return ParseFrameNumber(value, op.first) || bad("a frame number");
    }
    if (option == "--fps") {
        op.kind = Kind::Fps;
        std::string_view rate = value;
        // "15:drop" sets the flag and leaves "15", which ParseFrameRate turns into 66667
        // microseconds.
        if (rate.ends_with(":drop")) {
            op.flag = true;
            rate.remove_suffix(5);
        }
        return ParseFrameRate(rate, op.duration) || bad("RATE[:drop]");
    }
    if (option == "--resize") {
        op.kind = Kind::Resize;
        std::string_view size = value;
        if (size.ends_with(":nearest")) {
            op.flag = true;
            size.remove_suffix(8);
        }
        return ParseSize(size, op.width, op.height) ||
               bad("WxH[:nearest] with W and H from 1 to 32767");
    }
    if (option == "--filter") {
        op.kind = Kind::Filter;
        // Only the first colon separates, so "name:a=b:c" keeps "a=b:c" as its options. Without a
        // colon, npos makes substr take the whole value as the name.
        const std::size_t colon = value.find(':');
        op.name = std::string(value.substr(0, colon));
        if (colon != std::string_view::npos) {
            op.options = std::string(value.substr(colon + 1));
        }
        return !op.name.empty() || bad("NAME[:KEY=VALUE,...]");
    }
    if (option == "--insert" || option == "--replace") {
        op.kind = option == "--insert" ? Kind::Insert : Kind::Replace;
        op.file = std::string(value);
        return !op.file.empty() || bad("a file");
    }
    // The operations without a value. ParseArguments has already refused any '=' value for them,
    // since kValueOptions does not list them.
    static const std::vector<std::pair<std::string_view, Kind>> plain = {
        {"--delete", Kind::Delete},     {"--crop", Kind::Crop}, {"--reverse", Kind::Reverse},
        {"--pingpong", Kind::PingPong}, {"--undo", Kind::Undo}, {"--redo", Kind::Redo},
        {"--revert", Kind::Revert}};
    for (const auto& [name, kind] : plain) {
        if (option == name) {
            op.kind = kind;
            return true;
        }
    }
    error = "unknown operation " + std::string(option);
    return false;
}

// A repeated option replaces its earlier value, except that --export-option appends and --answer
// leaves the decision to HXCliAnswers.
bool CommonOption(std::string_view option, std::string_view value, HXCliArguments& parsed,
                  std::string& error) {
    if (option == "--answer") {
        return parsed.answers.Add(value, error);
    }
    if (option == "--range") {
        int32_t first = 0;
        int32_t last = 0;
        if (!ParseFrameRange(value, first, last)) {
            error = "--range takes FIRST-LAST, not '" + std::string(value) + "'";
            return false;
        }
        parsed.range = std::make_pair(first, last);
        return true;
    }
    if (option == "--streams") {
        if (value != "video" && value != "sound" && value != "both") {
            error = "--streams takes video, sound or both, not '" + std::string(value) + "'";
            return false;
        }
        parsed.video = value != "sound";
        parsed.sound = value != "video";
        return true;
    }
    if (option == "--export-option") {
        // The first '=' separates, so "a=b=c" gives the key "a" and the value "b=c". An empty
        // value is allowed, an empty key is not.
        const std::size_t equals = value.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            error = "--export-option takes KEY=VALUE, not '" + std::string(value) + "'";
            return false;
        }
        parsed.exportOptions.emplace_back(std::string(value.substr(0, equals)),
                                          std::string(value.substr(equals + 1)));
        return true;
    }
    if (option == "--import") {
        // One to three characters without a dot: "bmp" passes, ".bmp" and "jpeg" do not.
        if (value.empty() || value.size() > 3 || value.find('.') != std::string_view::npos) {
            error = "--import takes a file type's extension such as bmp, not '" +
                    std::string(value) + "'";
            return false;
        }
        parsed.importExtension = std::string(value);
        return true;
    }
    if (option == "--threads" || option == "--cache-mb") {
        // Bounded so that a typing error cannot ask for absurd numbers of threads or bytes.
        const bool threads = option == "--threads";
        const int64_t most = threads ? kHXMaxThreads : 1 << 20;
        int64_t number = 0;
        // The lower bound also stops negative numbers, which the cast to unsigned would turn into
        // huge ones. Zero is valid for the cache but not for the threads.
        if (!ParseInt(value, number) || number < (threads ? 1 : 0) || number > most) {
            error = std::string(option) + " takes a whole number from " + (threads ? "1" : "0") +
                    " to " + std::to_string(most) + ", not '" + std::string(value) + "'";
            return false;
        }
        (threads ? parsed.threads : parsed.cacheMb) = static_cast<unsigned>(number);
        return true;
    }
    if (option == "--preset" || option == "--save-preset") {
        if (value.empty()) {
            error = std::string(option) + " needs the preset's name";
            return false;
        }
        (option == "--preset" ? parsed.preset : parsed.savePreset) = std::string(value);
        return true;
    }
    if (option == "--save-project") {
        if (value.empty()) {
            error = "--save-project needs the project file's name";
            return false;
        }
        parsed.saveProject = std::string(value);
        return true;
    }
    // --progress and --quiet set the same field, so the later one wins. A name without a branch
    // still returns true, so a new option in Rules() has no effect until it is handled here.
    if (option == "--script") {
        parsed.script = true;
    } else if (option == "--json") {
        parsed.json = true;
    } else if (option == "--riff") {
        parsed.riff = true;
    } else if (option == "--sort") {
        parsed.sort = true;
    } else if (option == "--progress") {
        parsed.progress = HXProgressMode::Always;
    } else if (option == "--quiet") {
        parsed.progress = HXProgressMode::Never;
    }
    return true;
}

} // namespace

bool ParseFrameNumber(std::string_view text, int32_t& value) {
    int64_t number = 0;
    // The limit is one below INT32_MAX, so a frame number plus one still fits in int32_t.
    if (!ParseInt(text, number) || number < 0 || number > INT32_MAX - 1) {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

bool ParseFrameRange(std::string_view text, int32_t& first, int32_t& last) {
    // The first dash separates: "3-7" gives 3 and 7, "-3-7" fails on the empty first part and
    // "7-3" on the order. The outputs may already have changed when this returns false.
    const std::size_t dash = text.find('-');
    return dash != std::string_view::npos && ParseFrameNumber(text.substr(0, dash), first) &&
           ParseFrameNumber(text.substr(dash + 1), last) && first <= last;
}

bool ParseFrameRate(std::string_view text, uint32_t& duration) {
    double rate = 0;
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data(), end, rate);
    // from_chars also reads "inf" and "nan". NaN compares false with both limits, so only the
    // isfinite test rejects it.
    if (text.empty() || failure != std::errc() || last != end || !std::isfinite(rate) ||
        rate < 0.01 || rate > 1000000.0) {
        return false;
    }
    // Rounded to the nearest microsecond: 29.97 gives 33367. The limits on the rate keep the
    // result from 1 to 100000000, which fits in uint32_t.
    duration = static_cast<uint32_t>(std::lround(1000000.0 / rate));
    return duration > 0;
}

bool ParseArguments(const std::vector<std::string>& arguments, HXCliArguments& parsed,
                    std::string& error) {
    if (arguments.empty()) {
        error = "no command given";
        return false;
    }
    parsed.command = arguments.front();
    if (parsed.command == "--help" || parsed.command == "-h" || parsed.command == "help") {
        parsed.help = true;
        // "help convert" leaves "convert" here without looking it up in Rules(); a bare "help"
        // leaves an empty command.
        parsed.command = arguments.size() > 1 ? arguments[1] : "";
        return true;
    }
    const CommandRules* rules = nullptr;
    for (const CommandRules& candidate : Rules()) {
        if (candidate.name == parsed.command) {
            rules = &candidate;
        }
    }
    if (rules == nullptr) {
        error = "unknown command '" + parsed.command + "'";
        return false;
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Succeeds at once, so later arguments and the number of files go unchecked.
        if (argument == "--help" || argument == "-h") {
            parsed.help = true;
            return true;
        }
        // A single dash does not make an option, so "-5" counts as a file. So does "--", which
        // does not end the options.
        if (!argument.starts_with("--") || argument == "--") {
            parsed.positional.emplace_back(argument);
            continue;
        }
        std::string_view option = argument;
        std::string value;
        bool hasValue = false;
        // Splitting at the first '=' lets "--answer=depth=new" carry the value "depth=new".
        // hasValue tells an empty value from none at all.
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            option = argument.substr(0, equals);
            value = std::string(argument.substr(equals + 1));
            hasValue = true;
        }
        // Before the first operation, build's --fps is the rate of the stills.
        const bool buildRate = parsed.command == "build" && option == "--fps" &&
                               parsed.operations.empty() && !parsed.buildRate;
        // With "build out.avi a.bmp --fps 25 --fps 10", 25 becomes the rate of the stills;
        // buildRate is then set, so 10 is queued as an Fps operation.
        const bool isOperation = rules->operations && kOperations.contains(option) && !buildRate;
        if (!isOperation && !rules->options.contains(option) && !buildRate) {
            error = "'" + std::string(option) + "' is not an option of " + parsed.command;
            return false;
        }
        const bool needsValue = kValueOptions.contains(option);
        if (needsValue && !hasValue) {
            if (i + 1 >= arguments.size()) {
                error = std::string(option) + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--preset --quiet" names a
            // preset "--quiet". Advancing i keeps the loop from reading it again.
            value = arguments[++i];
        } else if (!needsValue && hasValue) {
            error = std::string(option) + " takes no value";
            return false;
        }
        if (buildRate) {
            int64_t rate = 0;
            if (!ParseInt(value, rate) || rate < 1 || rate > 1000) {
                error = "build's --fps takes whole frames per second, not '" + value + "'";
                return false;
            }
            parsed.buildRate = static_cast<uint32_t>(rate);
        } else if (isOperation) {
            HXCliOperation op;
            if (!Operation(option, value, op, error)) {
                return false;
            }
            parsed.operations.push_back(std::move(op));
        } else if (!CommonOption(option, value, parsed, error)) {
            return false;
        }
    }
    // Counted only after the walk, because files and options may be mixed in any order.
    if (parsed.positional.size() < rules->minimumPositional ||
        parsed.positional.size() > rules->maximumPositional) {
        error = "wrong number of files for " + parsed.command;
        return false;
    }
    return true;
}
