// camfinder check-auth and set-credentials.
#include "Commands.h"
#include "ExitStatus.h"

namespace {

class CheckAuthCommand : public CameraCommand {
public:
    CheckAuthCommand()
        : CameraCommand("check-auth",
                        "Checks whether the camera accepts the user name and password.")
    {
    }

protected:
    void RunOn(Session& session, const Camera& camera) override
    {
        // The verdict itself is the answer, so it is not diagnosed again.
        session.Run(
            camera, {"checking the credentials", false, Responder::Camera, true},
            [&](QVFFinderHandle finder) { return QVFFinderVerifyAuth(finder, camera.index); });
        Report report;
        report.SetSentence(camera.Label() + ": the camera accepts the credentials.");
        report.Add("hardwareAddress", "Hardware address", camera.mac);
        report.Add("accepted", "Accepted", true);
        Print(session, report);
    }
};

class SetCredentialsCommand : public ActionCommand {
public:
    SetCredentialsCommand()
        : ActionCommand("set-credentials",
                        "Gives the camera a new password, and a new user name if asked.")
    {
    }

protected:
    void DefineActionOptions(CLI::App& command) override
    {
        command
            .add_option("--new-user", newUser_, "the new user name (default: keep the current one)")
            ->check(UserName());
        command
            .add_option("--new-password-file", newPasswordFile_,
                        std::string("read the new password from the first line of FILE; without "
                                    "it ") +
                            kNewPasswordVariable + " or a prompt (asked twice) gives it")
            ->type_name("FILE");
    }

    void Prepare() override
    {
        newPassword_ = ReadNewPassword({newPasswordFile_, kNewPasswordVariable, "New password: "});
    }

    void RunOn(Session& session, const Camera& camera) override
    {
        _QVFFinderResult result = session.RunAction(
            camera, {"changing the credentials"}, NoWait(),
            [&](QVFFinderHandle finder, _QVFFinderResult* out) {
                return QVFChangeAdminPassword(finder, camera.index,
                                              newUser_.empty() ? nullptr : newUser_.c_str(),
                                              newPassword_.Text().c_str(), out, 1);
            });
        Print(session, DoneReport(camera,
                                 newUser_.empty()
                                     ? "password changed; give the new one from now on"
                                     : "user name and password changed; give the new ones "
                                       "from now on",
                                 result));
    }

private:
    std::string newUser_;
    std::string newPasswordFile_;
    Secret newPassword_;
};

}  // namespace

void AddCredentialCommands(CommandList& list)
{
    list.push_back(std::make_unique<CheckAuthCommand>());
    list.push_back(std::make_unique<SetCredentialsCommand>());
}
