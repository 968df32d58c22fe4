#include "Commands.h"

CommandList AllCommands()
{
    CommandList list;
    AddSearchCommands(list);
    AddBasicCommands(list);
    AddCredentialCommands(list);
    AddMaintenanceCommands(list);
    AddDatetimeCommands(list);
    AddAdvancedNetworkCommands(list);
    AddWirelessCommands(list);
    AddSurveyCommands(list);
    AddStatusCommands(list);
    AddHostCommands(list);
    AddSupportedCommands(list);
    return list;
}
