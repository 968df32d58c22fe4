// camfinder search: the discovery, listed from what the cameras' replies
// carried, so that a camera silent to directed requests costs nothing.
#include "CameraSelection.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "RecordFields.h"

namespace {

// Runs one discovery and prints the cameras that pass the user's selection as a table. The search
// fills the session, Discovered reads the cameras back from it, and the selection filters them
// before each becomes a row. Failures are thrown only after the printing, so structured output is
// complete even when the list is empty.
class SearchCommand : public Command {
public:
    SearchCommand()
        : Command("search", "Finds the cameras on this host's networks (3 s) and lists them.")
    {
    }

    void Define(CLI::App& command) override
    {
        selection_.Define(command);
        output_.Define(command, true);
    }

    bool CoversTheSearch() const override { return true; }

    void Run(Session& session) override
    {
        // SearchOnce instead of Search, which would throw on an empty result before the empty list
        // could be printed.
        const int count = session.SearchOnce();
        const auto fields = Pick(CameraInfoFields(), {"name", "model", "hardwareAddress",
                                                      "address", "mask", "gateway", "webPort",
                                                      "dhcp"});
        Report report;
        // Columns and row cells are matched by position: index, the picked fields, adapter, reach.
        // A change here needs the same change in the row built below.
        std::vector<ReportColumn> columns = {{"index", "Index"}};
        for (const auto& field : fields)
            columns.push_back({field.key, field.label});
        columns.push_back({"adapter", "Adapter"});
        // Whether this host can open the camera's web page where it is.
        columns.push_back({"reach", "Reach"});
        report.SetTable("cameras", columns);
        const std::vector<Camera> searched = session.Discovered();
        const std::vector<HostAddress> host = HostAddresses();
        const std::vector<Camera> cameras = selection_.Apply(searched);
        for (const Camera& camera : cameras) {
            std::vector<Json> row = {camera.index};
            for (const auto& field : fields)
                row.push_back(field.key == "hardwareAddress" ? Json(camera.mac)
                                                             : field.value(camera.info));
            row.push_back(camera.adapter);
            // Gets the unfiltered list, so a choice of model does not change what the reach is
            // judged against.
            row.push_back(ReachOfCamera(camera, searched, host));
            report.AddRow(std::move(row));
        }
        // Scripts get an empty list as well as the exit status.
        if (output_.Format() != OutputFormat::Text || !cameras.empty())
            output_.Print(session, report);
        if (count == 0)
            throw session.NoCameraAnswered();
        // Reached only when cameras did answer, so an empty list here is put down to the model
        // filter and the message gives the count before filtering.
        if (cameras.empty())
            throw session.NotAmongTheFound(std::to_string(count) +
                                           " camera(s) answered, none of the model '" +
                                           selection_.model + "'.");
    }

private:
    SelectionOptions selection_;
    OutputOptions output_;
};

}  // namespace

void AddSearchCommands(CommandList& list)
{
    list.push_back(std::make_unique<SearchCommand>());
}
