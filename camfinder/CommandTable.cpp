// Every camfinder command, in the order --help lists them.
#include "Commands.h"

// Each call adds one group's commands to the list, which CommandLine keeps and turns into
// subcommands from front to back; a group not called here is missing from the command line.
CommandList AllCommands()
{
    CommandList list;
    AddSearchCommands(list);
    AddWatchCommands(list);
    AddExporterCommands(list);
    AddBasicCommands(list);
    AddNetworkCommands(list);
    AddCredentialCommands(list);
    AddMaintenanceCommands(list);
    AddDatetimeCommands(list);
    AddAdvancedNetworkCommands(list);
    AddWirelessCommands(list);
    AddSurveyCommands(list);
    AddStatusCommands(list);
    AddHostCommands(list);
    AddSupportedCommands(list);
    AddInventoryCommands(list);
    AddBackupCommands(list);
    return list;
}
