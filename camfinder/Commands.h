// The commands of camfinder. Each is a small class; CommandTable.cpp lists
// them, so a new command is one class and one line there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Batch.h"
#include "CameraSelection.h"
#include "Credentials.h"
#include "Report.h"
#include "Session.h"

class Command {
public:
    Command(std::string name, std::string summary)
        : name_(std::move(name)), summary_(std::move(summary))
    {
    }
    virtual ~Command() = default;
    const std::string& Name() const { return name_; }
    const std::string& Summary() const { return summary_; }
    // Adds the command's arguments and options.
    virtual void Define(CLI::App& command) = 0;
    // Checks what CLI11 cannot check alone; runs before anything is sent.
    virtual void Validate() { }
    virtual void Run(Session& session) = 0;
    // Whether what the command did is about every camera the search found
    // (a listing, or work on --all), so that lost answers leave it short.
    virtual bool CoversTheSearch() const { return false; }

private:
    std::string name_;
    std::string summary_;
};

using CommandList = std::vector<std::unique_ptr<Command>>;

CommandList AllCommands();

// --json, and --csv with --crlf for commands that list.
struct OutputOptions {
    bool json = false;
    bool csv = false;
    bool crlf = false;

    void Define(CLI::App& command, bool withCsv);
    OutputFormat Format() const;
    void Print(const Session& session, const Report& report) const;
};

// A command on one camera, named by hardware address or search index; one
// that batches also on several (CAMERA..., --model or --all) at once.
class CameraCommand : public Command {
public:
    using Command::Command;
    void Define(CLI::App& command) final;
    void Run(Session& session) final;
    bool CoversTheSearch() const override { return Batches() && selection_.Every(); }

protected:
    // Requests that carry credentials get --user and --password-file.
    virtual bool CarriesCredentials() const { return true; }
    // Commands that list a table also print CSV.
    virtual bool Lists() const { return false; }
    virtual void DefineOptions(CLI::App&) { }
    // Asks for what the command needs from the user before the search.
    virtual void Prepare() { }
    virtual void RunOn(Session& session, const Camera& camera) = 0;

    // Commands that batch: the words of the report and what each camera is
    // to get. PlanBatch runs after the search, before anything is sent.
    virtual bool Batches() const { return false; }
    // Whether the command line asks for the batch form even for one camera.
    virtual bool WantsBatch() const { return false; }
    virtual BatchKind Kind() const { return {}; }
    virtual std::vector<BatchJob> PlanBatch(const std::vector<Camera>& cameras);
    virtual BatchJob PlanJob(const Camera&) { return {}; }
    bool DryRun() const { return batch_.dryRun; }
    // The user name given with --user.
    const std::string& GivenUser() const { return credentials_.user; }

    OutputFormat Format() const { return output_.Format(); }
    void Print(const Session& session, const Report& report) const
    {
        output_.Print(session, report);
    }
    // The report of a command that did something: a sentence in text form,
    // the command and the camera's result words in JSON.
    Report DoneReport(const Camera& camera, const std::string& sentence,
                      const _QVFFinderResult& result) const;

private:
    void RunBatch(Session& session);

    std::string cameraText_;
    BatchSelection selection_;
    BatchOptions batch_;
    CredentialOptions credentials_;
    OutputOptions output_;
};

// A camera command that changes something; the camera's announced wait is
// shown unless --no-wait.
class ActionCommand : public CameraCommand {
public:
    using CameraCommand::CameraCommand;

protected:
    void DefineOptions(CLI::App& command) override;
    virtual void DefineActionOptions(CLI::App&) { }
    bool NoWait() const { return noWait_; }
    // A batch of it commits each camera that took it, unless --no-commit.
    virtual bool CommitsInBatch() const { return false; }
    bool CommitBatch() const { return CommitsInBatch() && !noCommit_; }

private:
    bool noWait_ = false;
    bool noCommit_ = false;
};

// Registration of each feature's commands.
void AddSearchCommands(CommandList& list);
void AddWatchCommands(CommandList& list);
void AddExporterCommands(CommandList& list);
void AddBasicCommands(CommandList& list);
void AddNetworkCommands(CommandList& list);
void AddCredentialCommands(CommandList& list);
void AddMaintenanceCommands(CommandList& list);
void AddDatetimeCommands(CommandList& list);
void AddAdvancedNetworkCommands(CommandList& list);
void AddWirelessCommands(CommandList& list);
void AddSurveyCommands(CommandList& list);
void AddStatusCommands(CommandList& list);
void AddHostCommands(CommandList& list);
void AddSupportedCommands(CommandList& list);
// The camfinder commands that send a camera's optional LANDAP command, as
// the supported-command list shows them; "" for a code none sends.
const char* CommandsSending(uint16_t code);
void AddInventoryCommands(CommandList& list);
void AddBackupCommands(CommandList& list);
