#include "core/util/loggable_address.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* address;
    const char* logged;
};

void PrintTo(const AddressCase& c, std::ostream* out)
{
    *out << c.address;
}

class LoggableAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LoggableAddressTable, KeepsSchemeHostPortAndPathOnly)
{
    EXPECT_EQ(loggableAddress(QUrl(QString::fromUtf8(GetParam().address))), QString::fromUtf8(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Addresses, LoggableAddressTable,
    ::testing::Values(AddressCase {"https://cdn.example.org/media/MR.zip?X-Amz-Signature=abc&X-Amz-Expires=60",
                          "https://cdn.example.org/media/MR.zip"},
        AddressCase {"https://cdn.example.org/media/MR.zip#part=2", "https://cdn.example.org/media/MR.zip"},
        AddressCase {"https://user:pass@cdn.example.org/a", "https://cdn.example.org/a"},
        AddressCase {"http://127.0.0.1:8080/api/v2/lessons?token=1", "http://127.0.0.1:8080/api/v2/lessons"},
        AddressCase {"https://example.org/path with blank/x?a=b c", "https://example.org/path%20with%20blank/x"},
        AddressCase {"https://example.org", "https://example.org"}));

struct TextCase {
    const char* text;
    const char* logged;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.text;
}

class LoggableTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(LoggableTextTable, CutsEveryAddressInTheText)
{
    EXPECT_EQ(withLoggableAddresses(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Texts, LoggableTextTable,
    ::testing::Values(
        TextCase {"Error transferring https://cdn.example.org/MR.zip?sig=s3cr3t - server replied: Forbidden",
            "Error transferring https://cdn.example.org/MR.zip - server replied: Forbidden"},
        TextCase {"from http://a.example/x?k=1 to https://b.example/y#frag",
            "from http://a.example/x to https://b.example/y"},
        TextCase {"no address here", "no address here"},
        TextCase {"Host cdn.example.org not found", "Host cdn.example.org not found"},
        TextCase {"https://h.example/p?%%%not-a-valid-query", "https://h.example/p"}));

} // namespace
