// camfinder check-auth and set-credentials, for one camera or a site.
#include <memory>

#include "Commands.h"
#include "ExitStatus.h"
#include "FixedText.h"
#include "PasswordFile.h"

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
                        "Gives the camera a new password, and a new user name if asked; or "
                        "several cameras one each.")
    {
    }

protected:
    bool Batches() const override { return true; }
    bool CommitsInBatch() const override { return true; }
    bool WantsBatch() const override { return !randomFile_.empty(); }

    void DefineActionOptions(CLI::App& command) override
    {
        command
            .add_option("--new-user", newUser_, "the new user name (default: keep the current one)")
            ->check(UserName());
        auto* file =
            command
                .add_option("--new-password-file", newPasswordFile_,
                            std::string("read the new password from the first line of FILE; "
                                        "without it ") +
                                kNewPasswordVariable + " or a prompt (asked twice) gives it")
                ->type_name("FILE");
        command
            .add_option("--random-passwords", randomFile_,
                        "give each camera a new random password of its own, written to FILE "
                        "(a new file only its owner can read)")
            ->type_name("FILE")
            ->excludes(file);
    }

    void Prepare() override
    {
        if (!randomFile_.empty())
            return CheckPasswordFileIsNew(randomFile_);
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

    BatchKind Kind() const override
    {
        BatchKind kind;
        kind.doing = "changing the credentials";
        kind.done = "changed";
        kind.wouldDo = "would change";
        kind.countWord = "changed";
        kind.commit = CommitBatch();
        return kind;
    }

    std::vector<BatchJob> PlanBatch(const std::vector<Camera>& cameras) override
    {
        std::vector<BatchJob> jobs;
        std::vector<CameraPassword> written;
        for (const Camera& camera : cameras) {
            auto password = std::make_shared<Secret>();
            if (!randomFile_.empty() && !DryRun())
                *password = RandomPassword();
            else if (!DryRun())
                *password = Secret(newPassword_.Text());
            BatchJob job;
            job.camera = camera;
            job.plan = std::string(newUser_.empty() ? "the password" : "the user name and password") +
                       (randomFile_.empty() ? "" : " (one of its own, in " + randomFile_ + ")");
            const std::string user = newUser_.empty() ? GivenUser() : newUser_;
            job.work = [password, newUser = newUser_, user](WorkerCamera& worker,
                                                             BatchOutcome& outcome) {
                const _QVFFinderResult result = worker.RunAction(
                    {"changing the credentials"},
                    [&](QVFFinderHandle finder, int index, _QVFFinderResult* out) {
                        return QVFChangeAdminPassword(
                            finder, index, newUser.empty() ? nullptr : newUser.c_str(),
                            password->Text().c_str(), out, 1);
                    });
                outcome.wait = std::chrono::milliseconds(result.waitTime);
                // A commit that follows carries the credentials the camera has now.
                QVFSetFinderCamAuth(worker.Finder(), worker.Index(), user.c_str(),
                                    password->Text().c_str());
            };
            written.push_back({camera.mac, camera.name, FieldText(camera.info.ipAddress), user,
                               password.get()});
            jobs.push_back(std::move(job));
        }
        // Every password is on disk before the first camera is sent its own.
        if (!randomFile_.empty() && !DryRun())
            WritePasswordFile(randomFile_, written);
        return jobs;
    }

private:
    std::string newUser_;
    std::string newPasswordFile_;
    std::string randomFile_;
    Secret newPassword_;
};

}  // namespace

void AddCredentialCommands(CommandList& list)
{
    list.push_back(std::make_unique<CheckAuthCommand>());
    list.push_back(std::make_unique<SetCredentialsCommand>());
}
