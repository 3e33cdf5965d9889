/*
 * Runs the picture update on the console: chooses and checks the image folder, installs console
 * services, then loads the catalogue, starts the update and waits for its outcome, which becomes
 * the exit code. The services pointer is set before the update logic is built and cleared only
 * after the inner block has destroyed the report and the logic.
 */
#include "tool/UpdateCommand.h"

#include <cstdio>

#include "app/AppContext.h"
#include "app/IAppServices.h"
#include "online/CPictureUpdateLogic.h"
#include "online/IUpdateReport.h"
#include "tool/ImageFolderOption.h"
#include "util/Latin1.h"

namespace {

// The update's report on the console: status lines to standard output, error
// lines to standard error, each as it comes.
class ConsoleReport final : public online::IUpdateReport {
public:
    void SetStatus(const std::string& text) override
    {
        // Text arrives in Latin-1 and is printed as UTF-8; the flush makes each status line appear
        // as it comes even when output goes to a pipe.
        std::printf("%s\n", util::Utf8FromLatin1(text).c_str());
        std::fflush(stdout);
    }
    void ShowError(const std::string& text) override
    {
        // An empty error text still produces a line.
        const std::string line = text.empty() ? "Error while updating images!" : text;
        std::fprintf(stderr, "%s\n", util::Utf8FromLatin1(line).c_str());
    }
    // Progress, closing and stored pictures print nothing, and the console never asks for
    // termination.
    void SetProgress(int, int) override {}
    void CloseAfter(int) override {}
    bool IsTerminating() const override { return false; }
    void PictureStored() override {}
};

// Message boxes of the core become error lines.
class ConsoleServices final : public app::IAppServices {
public:
    void ShowMessage(const std::string& text, app::MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", util::Utf8FromLatin1(text).c_str());
    }
    void RequestQuit(int) override {}
};

int Usage(const std::string& problem)
{
    std::fprintf(stderr, "zandoro-tool update: %s\nusage: zandoro-tool update [--folder DIR]\n", problem.c_str());
    return 2;
}

}

int RunUpdate(const std::vector<std::string>& args)
{
    // Options start at index 0 because args hold only what follows "update".
    const ImageFolderChoice choice = ChooseImageFolder(args, 0);
    if (choice.usageProblem)
        return Usage(choice.problem);
    if (!choice.problem.empty()) {
        std::fprintf(stderr, "zandoro-tool update: %s\n", choice.problem.c_str());
        return 1;
    }
    ConsoleServices services;
    app::AppContext::SetServices(&services);
    app::AppContext::SetDatabaseFolderPath(choice.folder);

    using Outcome = online::CPictureUpdateLogic::Outcome;
    // Stays Failed when the catalogue does not load, which gives exit code 1.
    Outcome outcome = Outcome::Failed;
    {
        ConsoleReport report;
        online::CPictureUpdateLogic logic;
        if (logic.LoadCatalogue(report)) {
            logic.Start();
            outcome = logic.WaitUntilDone();
        }
    }
    app::AppContext::SetServices(nullptr);
    return outcome == Outcome::Finished ? 0 : 1;
}
