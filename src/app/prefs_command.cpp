/*
 * Runs one command on the settings store and turns the outcome into an exit code. RunPrefsCommand
 * checks the command's name and argument count first, answers help and the key table without a
 * store, and turns the text of a set into a typed value. Only then does it open the store, hand
 * over to Execute, save and close. Execute therefore relies on the earlier checks: it indexes its
 * arguments and dereferences the parsed value without testing them again.
 */
#include "app/prefs_command.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/prefs.h"
#include "settings/settings.h"

namespace {

constexpr std::string_view kUsage =
    "usage: jalan prefs keys\n"
    "       jalan prefs list\n"
    "       jalan prefs get KEY\n"
    "       jalan prefs set KEY VALUE [--int|--float|--string]\n"
    "       jalan prefs delete KEY\n"
    "       jalan prefs clear\n"
    "keys lists every key the game uses, with its type and what an absent key reads as.\n"
    "Without a type flag, a key the game uses gets its own type; any other VALUE is an int when\n"
    "it is a 32-bit integer, a float when it is a decimal number (1.5, -2e3) and a string\n"
    "otherwise. JALAN_PREFS names another store file.\n";

// Indexed both by settings::Type and by the index of the alternative a PrefValue holds, so the
// order here must match both.
constexpr std::string_view kTypeNames[] = {"int", "float", "string"};

// from_chars takes no leading '+', which people do type.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" keeps its plus, so from_chars refuses it instead of reading -5.
    // A lone "+" is left as it is and fails too.
    return text.size() > 1 && text[0] == '+' && text[1] != '-' ? text.substr(1) : text;
}

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    text = WithoutPlus(text);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12abc" stops at the "a" and gives nothing, as do empty
    // text and a value out of range for T.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A decimal number has digits and a point or an exponent; words such as "inf" stay strings unless
// --float is given.
bool LooksDecimal(std::string_view text) {
    // A long run of digits such as 12345678901 has neither point nor exponent, so it stays a
    // string instead of becoming a rounded float. The test is only a filter: "1.2.3" passes here
    // and is then refused by ParseNumber.
    return text.find_first_not_of("+-.0123456789eE") == std::string_view::npos &&
           text.find_first_of(".eE") != std::string_view::npos;
}

std::optional<jl::PrefValue> InferValue(const std::string& text) {
    // Int is tried first and must use up the text, so "7" is an int while "7.0" stops at the point
    // and goes on to become a float.
    if (const auto i = ParseNumber<int>(text)) return *i;
    if (LooksDecimal(text)) {
        if (const auto f = ParseNumber<float>(text)) return *f;
    }
    // Last resort, so inference always yields a value; even "1e99", too large for a float, is kept
    // as text.
    return text;
}

// Returns nothing when the forced type does not fit the text.
// The type flag a key the game uses implies ("" for other keys).
std::string_view TypeFlagOf(const std::string& key) {
    const settings::Key* known = settings::Find(key);
    if (!known) return "";
    return known->type == settings::Type::Int     ? "--int"
           : known->type == settings::Type::Float ? "--float"
                                                  : "--string";
}

// An empty flag means infer the type. An empty result means either a number that does not parse or
// a flag that is not known; RunPrefsCommand tells the two apart by looking at the flag.
std::optional<jl::PrefValue> ParseValue(const std::string& text, std::string_view flag) {
    if (flag.empty()) return InferValue(text);
    if (flag == "--string") return text;
    if (flag == "--int") {
        if (const auto i = ParseNumber<int>(text)) return *i;
        return std::nullopt;
    }
    if (flag == "--float") {
        if (const auto f = ParseNumber<float>(text)) return *f;
    }
    return std::nullopt;
}

// Floats print in their shortest exact form and always look like floats, so a printed value set
// back without a type flag keeps both its value and its type.
std::string FormatFloat(float value) {
    // The shortest form of a float is well under 32 characters, so to_chars cannot run out of
    // room.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    std::string s(text, end);
    // 3.0f comes out as "3", which InferValue would read back as an int, so it becomes "3.0". A
    // form such as "1e+10" already holds a character outside this set and is left alone.
    if (s.find_first_not_of("-0123456789") == std::string::npos) s += ".0";
    return s;
}

std::string FormatValue(const jl::PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) return FormatFloat(*f);
    return std::get<std::string>(value);
}

// Searches a snapshot of all entries and returns the value by copy, since the list dies with this
// call. Nothing is returned when the key is absent.
std::optional<jl::PrefValue> Find(const std::string& key) {
    const std::vector<jl::PrefEntry> entries = jl::Prefs::List();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const jl::PrefEntry& e) { return e.key == key; });
    if (it == entries.end()) return std::nullopt;
    return it->value;
}

void Store(const std::string& key, const jl::PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return jl::Prefs::SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) return jl::Prefs::SetFloat(key, *f);
    jl::Prefs::SetString(key, std::get<std::string>(value));
}

void PrintKeys(std::ostream& out) {
    for (const settings::Key& k : settings::Keys()) {
        // An empty default is printed as a pair of quotes, so its column is never blank.
        out << k.pattern << '\t' << kTypeNames[static_cast<int>(k.type)] << '\t'
            << (k.absent.empty() ? "\"\"" : k.absent) << '\t' << k.meaning << '\n';
    }
}

int Usage(std::ostream& err) {
    err << kUsage;
    return 2;
}

// Runs one command on the open store; returns the exit code.
int Execute(const std::vector<std::string>& args, const std::optional<jl::PrefValue>& setValue,
            std::ostream& out, std::ostream& err) {
    const std::string& command = args[0];
    if (command == "list") {
        for (const jl::PrefEntry& e : jl::Prefs::List()) {
            out << e.key << '\t' << kTypeNames[e.value.index()] << '\t' << FormatValue(e.value)
                << '\n';
        }
        return 0;
    }
    if (command == "clear") {
        jl::Prefs::DeleteAll();
        return 0;
    }
    // Safe to index: list and clear have returned by now, and RunPrefsCommand lets the other
    // commands through only with a key.
    const std::string& key = args[1];
    if (command == "set") {
        Store(key, *setValue);
        return 0;
    }
    // Shared by get and delete, so deleting an absent key is reported with exit code 1 rather than
    // passing silently.
    const std::optional<jl::PrefValue> value = Find(key);
    if (!value) {
        err << "no such key: " << key << '\n';
        return 1;
    }
    if (command == "get") {
        out << FormatValue(*value) << '\n';
    } else {
        jl::Prefs::DeleteKey(key);
    }
    return 0;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "help" || args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    const std::string_view command = args.empty() ? "" : std::string_view(args[0]);
    const size_t n = args.size();
    // Exact counts matter: a stray extra argument is a usage error, not something ignored.
    const bool valid = ((command == "list" || command == "clear" || command == "keys") && n == 1) ||
                       ((command == "get" || command == "delete") && n == 2) ||
                       (command == "set" && (n == 3 || n == 4));
    if (!valid) return Usage(err);
    // Answered from the settings table alone, so it works even when the store cannot be opened.
    if (command == "keys") {
        PrintKeys(out);
        return 0;
    }

    // The value is checked before the store is opened, so a usage error never touches it.
    std::optional<jl::PrefValue> setValue;
    if (command == "set") {
        // A flag on the command line wins over the key's own type. With neither, the flag is empty
        // and ParseValue infers.
        const std::string_view flag = n == 4 ? std::string_view(args[3]) : TypeFlagOf(args[1]);
        setValue = ParseValue(args[2], flag);
        if (!setValue) {
            // Inference and --string cannot fail, so what remains is a number that did not fit or
            // an unknown flag.
            if (flag == "--int" || flag == "--float") {
                err << "not a " << flag.substr(2) << ": " << args[2] << '\n';
            } else {
                err << "unknown type flag: " << flag << '\n';
            }
            return Usage(err);
        }
    }

    const std::string path = jl::Prefs::DefaultPath();
    if (path.empty() || !jl::Prefs::Open(path)) {
        err << "cannot open the settings store " << path << '\n';
        jl::Prefs::Close();
        return 1;
    }
    int code = Execute(args, setValue, out, err);
    // Saving follows every command that reached the store, even one that only read, and a failed
    // save turns a successful code into 1.
    if (!jl::Prefs::Save()) {
        err << "cannot save the settings store " << path << '\n';
        code = 1;
    }
    jl::Prefs::Close();
    return code;
}
