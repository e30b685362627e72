#pragma once

#include <QString>

#include <filesystem>

namespace testing_support {

// Made with openssl in `folder`: a test CA (ca.key, ca.pem) and the brewery's signing certificate
// issued by it with the given serial (leaf.key, leaf.pem), for digital signature and non-repudiation.
void MakeSigningCertificate(const std::filesystem::path& folder, const QString& serial);

} // namespace testing_support
