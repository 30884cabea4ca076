// What a command prints: the same content as text for people and as one
// JSON document for scripts.
#pragma once

#include "naming/tree/object_text.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace quorvel::naming::cli {

struct CommandOutput {
    nlohmann::json data = nlohmann::json::object();
    std::string text;  // ends with a newline unless empty
    // What --quiet prints instead of text, when it differs: the IOR of an
    // object, nothing for a command that only changes the server.
    std::optional<std::string> quiet;
    // Non-zero: the output is shown and the run still fails with this exit
    // code (a tree of which some parts could not be listed).
    int exitCode = 0;
    // With exitCode: why, as one line for standard error.
    std::string failure;
};

// Appends line and a line end. Control characters in it (text from a peer
// may hold any) are written as \xNN, so every line stays one line and no
// peer can send escape sequences to the terminal.
void appendLine(std::string& text, const std::string& line);

// The type id and IOR of an object (naming/tree/object_text.hpp).
using tree::describeObject;
using tree::ObjectText;
void addObject(CommandOutput& out, const ObjectText& object);

}  // namespace quorvel::naming::cli
