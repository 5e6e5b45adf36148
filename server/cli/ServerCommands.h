#pragma once

#include <ostream>

#include "server/cli/CommandLine.h"

namespace propwash::server {

// Runs one parsed `propwash-server` command. Output meant for people and programs goes to `out`
// (for serve: the bound base URL as the first line), problems to `err`. Returns the exit status:
// 0 done, 1 failed, 2 bad arguments.
class ServerCommands {
public:
    static int Run(const CommandLine& commandLine, std::ostream& out, std::ostream& err);

private:
    static int Serve(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    static int TitleDataSet(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    static int TitleDataList(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    static int OutboxList(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    static int OutboxDelete(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    // One line per kept version of the player's "Data", oldest first: ID<TAB>saved at<TAB>bytes.
    static int HistoryList(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    // Makes a kept version the player's "Data" again (stamped with the time of the restore) and
    // ends the player's sessions; the save it replaces stays in the history.
    static int HistoryRestore(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    // Deletes the account named by player id or e-mail and everything of it, in one transaction.
    static int AccountDelete(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
    // Prints the account's data as one JSON object (what /v1/account/export answers the player).
    static int AccountExport(const CommandLine& commandLine, std::ostream& out, std::ostream& err);
};

}  // namespace propwash::server
