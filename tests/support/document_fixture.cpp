/*
 * Gives each document test its own temporary folder, filter registry and services, and undoes the
 * changes to the process afterwards. The constructor points TMPDIR at the new folder, numbers the
 * edit filters and ties the fixture's members together in services, which MakeDocument passes to
 * every document. Open and BuildFrom start from MakeDocument and return null when the document
 * refuses. Documents refer to members of the fixture, so they must be destroyed before it.
 */
#include "document_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "HXBuiltInFilters.h"
#include "HXSettings.h"
#include "filter_by_name.h"

DocumentFixture::DocumentFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mrpdocXXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. If it
    // fails, folder stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) {
        folder = pattern;
    }
    // Temporary files of renders and the clipboard go into the test's own folder.
    if (const char* tmp = std::getenv("TMPDIR")) {
        // A separate flag tells a TMPDIR that was set but empty from one that was not set, so the
        // destructor can restore either state.
        m_hadTmpDir = true;
        m_previousTmpDir = tmp;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    registry = CreateFilterRegistry(filterDialogs);
    // Edit filters get consecutive ids in registry order, the first being kFirstFilter.
    uint32_t id = HXCommand::kFirstFilter;
    for (const auto& filter : registry->EditFilters()) {
        filter->SetCommandId(id++);
    }
    services =
        std::make_unique<HXServices>(HXServices{ui, filterDialogs, clipboard, settings, *registry});
}

DocumentFixture::~DocumentFixture() {
    // Done while the folder still exists, because the clipboard member itself is destroyed only
    // after this body has removed it.
    clipboard.Empty();
    if (m_hadTmpDir) {
        ::setenv("TMPDIR", m_previousTmpDir.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // When no folder was made there is nothing to remove.
    if (!folder.empty()) {
        std::error_code ignored;
        // A test may have taken write permission from the folder, and its entries could then not
        // be deleted. Both calls take an error code so that nothing is thrown from the destructor.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder, ignored);
    }
}

std::string DocumentFixture::Corpus(const std::string& relative) {
    return std::string(MIRASTEL_CORPUS_DIR) + "/" + relative;
}

std::string DocumentFixture::CopyToFolder(const std::string& relative, const std::string& name) {
    const std::filesystem::path source = Corpus(relative);
    const std::filesystem::path target =
        folder / (name.empty() ? source.filename().string() : name);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    // copy_file also copies the permissions, so a read-only corpus file would give a copy that
    // tests can't change. These replace them with read and write for the owner and read for
    // everyone else.
    std::filesystem::permissions(
        target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    return target.string();
}

std::unique_ptr<CMirastelDoc> DocumentFixture::MakeDocument() {
    auto document = std::make_unique<CMirastelDoc>(*services, dialogs);
    // The view belongs to the fixture, so tests can read its counters while the document uses it.
    document->AddView(&view);
    document->GetManager().SetIdleWaitMilliseconds(1000);
    return document;
}

std::unique_ptr<CMirastelDoc> DocumentFixture::Open(const std::string& path) {
    std::unique_ptr<CMirastelDoc> document = MakeDocument();
    if (!document->OnOpenDocument(path)) {
        return nullptr;
    }
    return document;
}

std::vector<std::string> DocumentFixture::Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : ui.messages) {
        texts.push_back(message.text);
    }
    return texts;
}

// The whole text must match; a part of a message is not enough.
bool DocumentFixture::Shown(const std::string& text) const {
    const std::vector<std::string> texts = Messages();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> DocumentFixture::TemporaryFiles(const std::filesystem::path& where) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MRP", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> DocumentFixture::ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t DocumentFixture::FilterCommand(const std::string& name) const {
    return FilterCommandByName(*registry, name);
}

std::unique_ptr<CMirastelDoc> DocumentFixture::BuildFrom(const std::string& still, int count) {
    std::unique_ptr<CMirastelDoc> document = MakeDocument();
    // The same path is repeated, so all frames show one picture. A negative count would turn into
    // a huge size in the cast.
    const std::vector<std::string> files(static_cast<std::size_t>(count), still);
    if (!document->Build(files, 15)) {
        return nullptr;
    }
    return document;
}

bool DocumentFixture::LoadPlugins() {
    const std::filesystem::path filters =
        std::filesystem::path(MIRASTEL_BINARY_DIR) / "bin" / "filters";
    std::error_code error;
    if (!std::filesystem::is_directory(filters, error)) {
        return false;
    }
    registry->LoadPlugins(filters.string(), ui, nullptr);
    // Loading can change the list of edit filters, so all of them are numbered again from the
    // start. Ids looked up before this call may no longer fit; ask FilterCommand again afterwards.
    uint32_t id = HXCommand::kFirstFilter;
    for (const auto& filter : registry->EditFilters()) {
        filter->SetCommandId(id++);
    }
    // A folder that exists is not enough: the result is true only if the registry can then supply
    // a default export filter.
    return registry->CreateDefaultExportFilter() != nullptr;
}

std::vector<uint8_t> DocumentFixture::WaveData(const std::vector<uint8_t>& file) {
    // The chunks start after the 12 bytes of "RIFF", the file size and "WAVE". Each has a
    // four-byte name and a four-byte size before its data.
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            // A data chunk that claims more than the file holds is cut at the end of the file.
            // With the chunk at 36, a size of 100 and a file of 120 bytes, bytes 44 to 119 are
            // returned.
            const std::size_t end = std::min<std::size_t>(file.size(), at + 8 + size);
            return {file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                    file.begin() + static_cast<std::ptrdiff_t>(end)};
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte: a size of
        // 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    return {};
}
