#pragma once
// Small .docx packages built in code with the module's own ZIP writer.

#include <string>
#include <utility>
#include <vector>

#include "documents/Zip.h"

namespace DocxFixtures {

using Part = std::pair<std::string, std::string>;

inline ParvelleDocuments::ZipEntry entry(const std::string& name, const std::string& data,
                                         ParvelleDocuments::ZipCompression c = ParvelleDocuments::ZipCompression::deflate) {
    return {name, std::vector<std::uint8_t>(data.begin(), data.end()), c, 0x4F2A, 0x5A8C, 0x81A40000};
}

inline std::string body(const std::string& paragraphs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           paragraphs + "</w:body></w:document>";
}

// One paragraph whose runs hold the given texts (each written as it stands, so
// references may be used).
inline std::string paragraph(const std::vector<std::string>& runs) {
    std::string p = "<w:p>";
    for (const auto& r : runs) p += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + r + "</w:t></w:r>";
    return p + "</w:p>";
}

inline std::vector<std::uint8_t> package(const std::vector<Part>& parts) {
    std::vector<ParvelleDocuments::ZipEntry> entries;
    entries.push_back(entry("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>", ParvelleDocuments::ZipCompression::stored));
    for (const auto& [name, data] : parts) entries.push_back(entry(name, data));
    return ParvelleDocuments::writeZip(entries);
}

}  // namespace DocxFixtures
