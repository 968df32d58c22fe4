// The three completions: a fixed part that walks the command line, and the
// tables of commands, options and arguments it reads, written from the tree.
#include "CompletionScripts.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

const char kOpening[] =
    "completion for camfinder, written from its command tree when camfinder is\n"
    "# built. Cameras are not completed: naming them would mean a 3-second search.\n";

std::string Joined(const std::vector<std::string>& words, const std::string& separator)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : separator) + word;
    return joined;
}

std::vector<std::string> LongNames(const CompletedOption& option)
{
    std::vector<std::string> names;
    for (const std::string& name : option.names)
        if (name.compare(0, 2, "--") == 0)
            names.push_back(name);
    return names;
}

// Words joined by spaces, or by the break where a line would grow long.
std::string Wrapped(const std::vector<std::string>& words, const std::string& lineBreak)
{
    std::string out, line;
    for (const std::string& word : words) {
        if (!line.empty() && line.size() + word.size() > 80) {
            out += line + lineBreak;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

// Names and choices go into the scripts bare: letters, digits, - _ . only.
const std::string& Plain(const std::string& word)
{
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    if (!plain)
        throw std::invalid_argument("'" + word + "' is no word a completion can offer bare");
    return word;
}

const std::vector<std::string>& PlainChoices(const ValueCompletion& value)
{
    for (const std::string& choice : value.choices)
        if (Plain(choice)[0] == '-')
            throw std::invalid_argument("the choice '" + choice + "' reads as an option");
    return value.choices;
}

// Text in single quotes, for all three shells.
std::string SingleQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void CheckArguments(const CompletedCommand& command)
{
    for (size_t i = 0; i + 1 < command.arguments.size(); ++i)
        if (command.arguments[i].repeats)
            throw std::invalid_argument(command.name + ": only its last argument may repeat");
}

// ---- bash ----

// How the bash tables name what a value offers.
std::string BashOffer(const ValueCompletion& value)
{
    switch (value.kind) {
    case ValueCompletion::Choices: return Joined(PlainChoices(value), ",");
    case ValueCompletion::Files: return value.extension.empty() ? "@files" : "@files:" + Plain(value.extension);
    case ValueCompletion::Adapters: return "@adapters";
    case ValueCompletion::Nothing: break;
    }
    return "-";
}

const char kBashOffer[] = R"(
# Offers what the tables say a value takes: "@files" files, "@files:EXT"
# files ending .EXT, "@adapters" the host's network adapters, "a,b" those
# words, "-" nothing.
_camfinder_offer()
{
    case $1 in
        "" | -) ;;
        @files) _filedir ;;
        @files:*) _filedir "${1#@files:}" ;;
        @adapters) _available_interfaces ;;
        *) COMPREPLY=($(compgen -W "${1//,/ }" -- "$cur")) ;;
    esac
}

_camfinder()
{
    local cur prev words cword split
    _init_completion -s || return

)";

const char kBashWalk[] = R"(
    # The command, and which of its arguments the word being completed is;
    # the options' values are passed over.
    local command="" argument=0 i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -* ]]; then
            [[ -v values["$command ${words[i]}"] || -v values[${words[i]}] ]] && ((i++))
        elif [[ -z $command ]]; then
            command=${words[i]}
        else
            ((argument++))
        fi
    done

    local key
    for key in "$command $prev" "$prev"; do
        if [[ $prev == -* && -v values[$key] ]]; then
            _camfinder_offer "${values[$key]}"
            return
        fi
    done
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$tool" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options[$command]-}" -- "$cur"))
    else
        local -a offers=(${arguments[$command]-})
        local offer=${offers[argument]-}
        if [[ -z $offer && ${#offers[@]} -gt 0 && ${offers[-1]} == *... ]]; then
            offer=${offers[-1]}
        fi
        _camfinder_offer "${offer%...}"
    fi
} &&
    complete -F _camfinder camfinder
)";

// A list of words in double quotes, its lines kept short.
std::string BashWords(const std::vector<std::string>& words, size_t indent)
{
    return "\"" + Wrapped(words, "\n" + std::string(indent + 4, ' ')) + "\"";
}

void AddBashValues(std::string& out, const std::string& command,
                   const std::vector<CompletedOption>& options)
{
    for (const CompletedOption& option : options)
        if (option.takesValue)
            for (const std::string& name : option.names)
                out += "        [\"" + command + (command.empty() ? "" : " ") + Plain(name) +
                       "\"]=\"" + BashOffer(option.value) + "\"\n";
}

}  // namespace

std::string BashCompletion(const CompletionTree& tree)
{
    std::string out = "# bash " + std::string(kOpening) + kBashOffer;
    std::vector<std::string> names, toolWords, followingWords;
    for (const CompletedCommand& command : tree.commands)
        names.push_back(Plain(command.name));
    for (const CompletedOption& option : tree.toolOptions)
        for (const std::string& name : LongNames(option)) {
            toolWords.push_back(name);
            if (option.followsCommand)
                followingWords.push_back(name);
        }
    out += "    local commands=" + BashWords(names, 4) + "\n";
    out += "    # The tool's options before a command, and each command's after it.\n"
           "    local tool=" + BashWords(toolWords, 4) + "\n"
           "    local -A options=(\n";
    for (const CompletedCommand& command : tree.commands) {
        std::vector<std::string> words;
        for (const CompletedOption& option : command.options)
            for (const std::string& name : LongNames(option))
                words.push_back(name);
        words.insert(words.end(), followingWords.begin(), followingWords.end());
        out += "        [" + command.name + "]=" + BashWords(words, 8) + "\n";
    }
    out += "    )\n";

    out += "    # What the value of each option that takes one offers, by command and\n"
           "    # option (the tool's own by option alone: the commands take them too).\n"
           "    local -A values=(\n";
    AddBashValues(out, "", tree.toolOptions);
    for (const CompletedCommand& command : tree.commands)
        AddBashValues(out, command.name, command.options);
    out += "    )\n";

    out += "    # What each command's arguments offer, in order; the last one repeats\n"
           "    # when it ends in \"...\".\n"
           "    local -A arguments=(\n";
    for (const CompletedCommand& command : tree.commands) {
        CheckArguments(command);
        std::vector<std::string> offers;
        for (const CompletedArgument& argument : command.arguments)
            offers.push_back(BashOffer(argument.value) + (argument.repeats ? "..." : ""));
        out += "        [" + command.name + "]=\"" + Joined(offers, " ") + "\"\n";
    }
    out += "    )\n";
    return out + kBashWalk;
}

// ---- zsh ----

namespace {

std::string ZshEscaped(const std::string& text, const std::string& special)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || special.find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string ZshAction(const ValueCompletion& value)
{
    switch (value.kind) {
    case ValueCompletion::Choices: return "(" + Joined(PlainChoices(value), " ") + ")";
    case ValueCompletion::Files:
        return value.extension.empty() ? "_files" : "_files -g \"*." + Plain(value.extension) + "\"";
    case ValueCompletion::Adapters: return "_net_interfaces";
    case ValueCompletion::Nothing: break;
    }
    return "";
}

std::string Lowercase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One _arguments spec: '(-m --model)'{-m,--model}'[description]:model:action'.
// Aliases exclude each other; an option that repeats is offered again.
std::string ZshOption(const CompletedOption& option)
{
    std::vector<std::string> names;
    for (const std::string& name : option.names)
        names.push_back(Plain(name));
    std::string rest = "[" + ZshEscaped(option.description, "[]") + "]";
    if (option.takesValue) {
        const std::string& name = names.back();
        rest += ":" + name.substr(name.find_first_not_of('-')) + ":" + ZshAction(option.value);
    }
    const std::string repeats = option.repeats ? "*" : "";
    if (names.size() == 1)
        return SingleQuoted(repeats + names[0] + rest);
    return SingleQuoted(option.repeats ? repeats : "(" + Joined(names, " ") + ")") + "{" +
           Joined(names, ",") + "}" + SingleQuoted(rest);
}

std::string ZshArgument(const CompletedArgument& argument, size_t number)
{
    const std::string position = argument.repeats ? "*" : std::to_string(number);
    return SingleQuoted(position + ":" + ZshEscaped(Lowercase(argument.name), ":") + ":" +
                        ZshAction(argument.value));
}

const char kZshStates[] = R"(    _arguments -C $tool $before ': :->command' '*:: :->argument' && ret=0
    case $state in
    command)
        _describe -t commands 'camfinder command' commands && ret=0
        ;;
    argument)
        curcontext=${curcontext%:*:*}:camfinder-$words[1]:
        case $words[1] in
)";

}  // namespace

std::string ZshCompletion(const CompletionTree& tree)
{
    std::string out = "#compdef camfinder\n# zsh " + std::string(kOpening) +
                      "\n_camfinder() {\n"
                      "    local curcontext=$curcontext state line ret=1\n"
                      "    local -a tool before commands arguments\n"
                      "    # The tool's options that the commands take too, and those only\n"
                      "    # before a command.\n"
                      "    tool=(\n";
    std::string before = "    before=(\n";
    for (const CompletedOption& option : tree.toolOptions)
        (option.followsCommand ? out : before) += "        " + ZshOption(option) + "\n";
    out += "    )\n" + before + "    )\n    commands=(\n";
    for (const CompletedCommand& command : tree.commands)
        out += "        " + SingleQuoted(Plain(command.name) + ":" + command.summary) + "\n";
    out += "    )\n";
    out += kZshStates;
    for (const CompletedCommand& command : tree.commands) {
        CheckArguments(command);
        out += "        " + command.name + ")\n            arguments=(\n";
        for (const CompletedOption& option : command.options)
            out += "                " + ZshOption(option) + "\n";
        for (size_t i = 0; i < command.arguments.size(); ++i)
            out += "                " + ZshArgument(command.arguments[i], i + 1) + "\n";
        out += "            )\n            ;;\n";
    }
    out += "        esac\n"
           "        _arguments $tool $arguments && ret=0\n"
           "        ;;\n"
           "    esac\n"
           "    return ret\n"
           "}\n\n"
           "_camfinder \"$@\"\n";
    return out;
}

// ---- fish ----

namespace {

const char kFishPosition[] = R"(
# The command given and how many of its arguments come before the word being
# completed; the options' values are passed over.
function __camfinder_position
    set -l command ''
    set -l count 0
    set -l value 0
    for word in (commandline -opc)[2..-1]
        if test $value = 1
            set value 0
        else if string match -q -- '-*' $word
            contains -- $word $__camfinder_valued; and set value 1
        else if test -z "$command"
            set command $word
        else
            set count (math $count + 1)
        end
    end
    echo $count
    echo $command
end

# Whether COMMAND is the command given ('' for none yet).
function __camfinder_command -a command
    set -l position (__camfinder_position)
    test "$position[2]" = "$command"
end

# Whether the word being completed is argument N of COMMAND, or with N+ any
# from the Nth on.
function __camfinder_argument -a command n
    set -l position (__camfinder_position)
    test "$position[2]" = "$command"; or return
    set -l at (math $position[1] + 1)
    if string match -q -- '*+' $n
        test $at -ge (string trim -r -c + -- $n)
    else
        test $at -eq $n
    end
end

complete -c camfinder -f
)";

// What a value or an argument offers, as complete's -a or -F.
std::string FishOffer(const ValueCompletion& value)
{
    switch (value.kind) {
    case ValueCompletion::Choices: return " -a " + SingleQuoted(Joined(PlainChoices(value), " "));
    case ValueCompletion::Files:
        // fish offers the other files too, after those with the suffix (-k).
        return value.extension.empty()
                   ? " -F"
                   : " -k -a '(__fish_complete_suffix ." + Plain(value.extension) + ")'";
    case ValueCompletion::Adapters: return " -a '(__fish_print_interfaces)'";
    case ValueCompletion::Nothing: break;
    }
    return "";
}

std::string FishOption(const std::string& condition, const CompletedOption& option)
{
    std::string line = "complete -c camfinder" + condition;
    for (const std::string& name : option.names)
        line += (name.compare(0, 2, "--") == 0 ? " -l " + Plain(name.substr(2))
                                               : " -s " + Plain(name.substr(1)));
    // A value is required (-r); of files, or (-f) of nothing else.
    if (option.takesValue)
        line += option.value.kind == ValueCompletion::Files && option.value.extension.empty()
                    ? " -r -F"
                    : " -x" + FishOffer(option.value);
    return line + " -d " + SingleQuoted(option.description) + "\n";
}

}  // namespace

std::string FishCompletion(const CompletionTree& tree)
{
    std::vector<std::string> valued;
    auto addValued = [&](const std::vector<CompletedOption>& options) {
        for (const CompletedOption& option : options)
            if (option.takesValue)
                for (const std::string& name : option.names)
                    if (std::find(valued.begin(), valued.end(), name) == valued.end())
                        valued.push_back(Plain(name));
    };
    addValued(tree.toolOptions);
    for (const CompletedCommand& command : tree.commands)
        addValued(command.options);

    std::string out = "# fish " + std::string(kOpening) +
                      "\n# The options that take a value: the word after one is its value.\n"
                      "set -g __camfinder_valued " + Wrapped(valued, " \\\n    ") + "\n" +
                      kFishPosition;
    out += "\n# The commands, and the tool's own options.\n";
    for (const CompletedCommand& command : tree.commands)
        out += "complete -c camfinder -n '__camfinder_command \"\"' -a " + Plain(command.name) +
               " -d " + SingleQuoted(command.summary) + "\n";
    for (const CompletedOption& option : tree.toolOptions)
        out += FishOption(option.followsCommand ? "" : " -n '__camfinder_command \"\"'", option);
    for (const CompletedCommand& command : tree.commands) {
        CheckArguments(command);
        out += "\n# " + command.name + "\n";
        const std::string condition = " -n '__camfinder_command " + command.name + "'";
        for (const CompletedOption& option : command.options)
            out += FishOption(condition, option);
        for (size_t i = 0; i < command.arguments.size(); ++i) {
            const CompletedArgument& argument = command.arguments[i];
            if (argument.value.kind == ValueCompletion::Nothing)
                continue;
            out += "complete -c camfinder -n '__camfinder_argument " + command.name + " " +
                   std::to_string(i + 1) + (argument.repeats ? "+" : "") + "'" +
                   FishOffer(argument.value) + "\n";
        }
    }
    return out;
}
