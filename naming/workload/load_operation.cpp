#include "naming/workload/load_operation.hpp"

#include <array>
#include <utility>

namespace quorvel::naming::workload {

namespace {

constexpr std::array<std::pair<LoadOperation, std::string_view>, 5> kTexts{{
    {LoadOperation::Resolve, "resolve"},
    {LoadOperation::ResolveStr, "resolve-str"},
    {LoadOperation::List, "list"},
    {LoadOperation::BindUnbind, "bind-unbind"},
    {LoadOperation::Mixed, "mixed"},
}};

}  // namespace

std::string_view operationText(LoadOperation operation) {
    for (const auto& [op, text] : kTexts) {
        if (op == operation) return text;
    }
    return "?";
}

std::optional<LoadOperation> operationFromText(std::string_view text) {
    for (const auto& [op, name] : kTexts) {
        if (name == text) return op;
    }
    return std::nullopt;
}

std::vector<std::string> operationTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : kTexts) texts.emplace_back(entry.second);
    return texts;
}

}  // namespace quorvel::naming::workload
