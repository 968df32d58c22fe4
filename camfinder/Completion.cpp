// The completion hints, carried as named checks that accept every value, and
// the reading of the command tree through CLI11's own accessors.
#include "Completion.h"

#include <stdexcept>

namespace {

const std::string kFilesHint = "completes-files:";
const std::string kAdaptersHint = "completes-adapters";

CLI::Validator Hint(const std::string& name)
{
    return CLI::Validator([](std::string&) { return std::string(); }, "", name);
}

// A CLI::IsMember check describes itself as {a,b,c}.
std::vector<std::string> ChoicesOf(const std::string& description)
{
    std::vector<std::string> choices;
    if (description.size() < 2 || description.front() != '{' || description.back() != '}')
        return choices;
    std::string word;
    for (char c : description.substr(1, description.size() - 2)) {
        if (c == ',') {
            choices.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    choices.push_back(word);
    return choices;
}

ValueCompletion ValueOf(CLI::Option& option)
{
    ValueCompletion value;
    const std::string type = option.get_type_name();
    if (type.substr(0, type.find(':')) == "FILE")
        value.kind = ValueCompletion::Files;
    // CLI11 lists an option's checks only by index, up to the first it lacks.
    for (int i = 0;; ++i) {
        CLI::Validator* check = nullptr;
        try {
            check = option.get_validator(i);
        } catch (const CLI::OptionNotFound&) {
            break;
        }
        const std::string name = check->get_name();
        if (name.compare(0, kFilesHint.size(), kFilesHint) == 0) {
            value.kind = ValueCompletion::Files;
            value.extension = name.substr(kFilesHint.size());
        } else if (name == kAdaptersHint) {
            value.kind = ValueCompletion::Adapters;
        } else if (auto choices = ChoicesOf(check->get_description()); !choices.empty()) {
            value.kind = ValueCompletion::Choices;
            value.choices = choices;
        }
    }
    return value;
}

bool Repeats(const CLI::Option& option)
{
    return option.get_items_expected_max() > 1;
}

CompletedOption ReadOption(CLI::Option& option)
{
    CompletedOption read;
    for (const std::string& name : option.get_snames())
        read.names.push_back("-" + name);
    for (const std::string& name : option.get_lnames())
        read.names.push_back("--" + name);
    read.description = option.get_description();
    read.takesValue = option.get_items_expected_max() > 0;
    read.repeats = Repeats(option);
    if (read.takesValue)
        read.value = ValueOf(option);
    return read;
}

bool Hidden(const CLI::Option* option)
{
    return option->get_group().empty();
}

void ReadCommand(CLI::App& app, CompletedCommand& command)
{
    for (CLI::Option* option : app.get_options()) {
        if (Hidden(option))
            continue;
        if (option->nonpositional()) {
            command.options.push_back(ReadOption(*option));
            continue;
        }
        CompletedArgument argument;
        argument.name = option->get_name(true);
        argument.repeats = Repeats(*option);
        argument.value = ValueOf(*option);
        command.arguments.push_back(argument);
    }
}

}  // namespace

CLI::Validator CompletesFiles(const std::string& extension)
{
    return Hint(kFilesHint + extension);
}

CLI::Validator CompletesAdapters()
{
    return Hint(kAdaptersHint);
}

CompletionTree ReadCompletionTree(CLI::App& app)
{
    CompletionTree tree;
    for (CLI::Option* option : app.get_options()) {
        if (Hidden(option))
            continue;
        CompletedOption read = ReadOption(*option);
        // A command has a --help of its own, and the version is the tool's.
        read.followsCommand = app.get_fallthrough() && option != app.get_help_ptr() &&
                              option != app.get_version_ptr();
        tree.toolOptions.push_back(read);
    }
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        CompletedCommand command;
        command.name = sub->get_name();
        command.summary = sub->get_description();
        ReadCommand(*sub, command);
        tree.commands.push_back(command);
    }
    return tree;
}
