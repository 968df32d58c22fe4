// camfinder's command line and environment for the test kit's runner.
#include "ToolRun.h"

Command ToolCommand(const std::string& ns, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, bool asDesktopUser)
{
    Command command;
    // setpriv has to stand first: it gives up root's user, group and supplementary groups, then
    // executes what follows, which is camfinder and its arguments.
    if (asDesktopUser)
        command.args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    command.args.push_back(CAMFINDER_BINARY);
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.netns = ns;
    // The list starts with these two entries and env is appended as NAME=value, so a password
    // reaches the command through env or not at all.
    command.environment = std::vector<std::string>{"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "TZ=UTC"};
    for (const auto& [name, value] : env)
        command.environment->push_back(name + "=" + value);
    return command;
}

ProcessResult RunTool(const std::string& ns, const std::vector<std::string>& args,
                      const ToolInput& input)
{
    RunOptions options;
    options.input = input.stdinText;
    return RunCommand(ToolCommand(ns, args, input.env, input.asDesktopUser), options);
}

ProcessResult RunToolOnTerminal(const std::string& ns, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::vector<PromptAnswer>& answers)
{
    // asDesktopUser keeps its default of false here, so terminal runs go without setpriv.
    return RunOnTerminal(ToolCommand(ns, args, env), answers);
}
