#include <algorithm>
#include <cctype>
#include <filesystem>

#include "db/engine/paradox/paradox_reading.h"
#include "db/engine/paradox/paradox_template_state.h"
#include "platform/codepage.h"
#include "platform/files.h"

ParadoxTemplate::ParadoxTemplate() : state(std::make_shared<State>()) {}
ParadoxTemplate::~ParadoxTemplate() = default;
ParadoxTemplate::ParadoxTemplate(const ParadoxTemplate&) = default;
ParadoxTemplate& ParadoxTemplate::operator=(const ParadoxTemplate&) = default;

// The engine's defaults when the folder has no table: 2 KiB blocks, the
// Windows code page the program's texts are in, the plain byte order.
ParadoxTemplate ParadoxTemplate::ForNewTable(const std::string& folder)
{
    ParadoxTemplate result;
    auto state = std::make_shared<State>();
    std::error_code ec;
    const std::filesystem::path dir(NativePath(folder.empty() ? "." : folder));
    std::vector<std::string> tables;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".db" && entry.is_regular_file(ec)) tables.push_back(Utf8ToWin1252(entry.path().string()));
    }
    // The first by name, so that the choice does not depend on the
    // directory's order; a table that cannot be read is passed over.
    std::sort(tables.begin(), tables.end());
    for (const std::string& table : tables) {
        try {
            const paradox::OpenedFile opened = paradox::OpenChecked(table, {}, false);
            if (!opened.header.isTable()) continue;
            state->blockCode = opened.header.blockCode;
            state->codePage = opened.header.codePage;
            state->sortOrder = opened.header.sortOrder;
            state->sortOrderName = opened.header.sortOrderName;
            break;
        } catch (const std::exception&) {
            continue;
        }
    }
    result.state = std::move(state);
    return result;
}
