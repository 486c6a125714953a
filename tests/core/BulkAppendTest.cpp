// The bulk appends that loading and comparing use between two pumps give exactly what
// the same appends one at a time give.
#include "DumpFormat.h"
#include "Exception.h"
#include "LogStore.h"
#include "PaneStore.h"
#include "SeenText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

const TLogStamp kStamp{2010, 3, 5, 9, 7, 2};
const TLogStamp kLeapSecond{2016, 12, 31, 23, 59, 60};
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct TRecordsCase
{
    const char* Name;
    TLogStamp Stamp;
    std::int64_t First;
    std::int64_t Count;
    bool TypedTail; // the user typed into the last row before
    bool RunBefore; // a record of the same kind and stamp ends just before First
};

class AppendRecords : public testing::TestWithParam<TRecordsCase>
{
};

TEST_P(AppendRecords, SameRowsAsOneRecordAtATime)
{
    const TRecordsCase& c = GetParam();
    TLogStore bulk;
    TLogStore single;
    for (TLogStore* store : {&bulk, &single}) {
        store->AppendRecord(kStamp, TLogKind::CompareStart);
        if (c.RunBefore) {
            store->AppendRecord(c.Stamp, TLogKind::LineAgree, c.First - 1);
        }
        if (c.TypedTail) {
            const std::int64_t last = store->RowCount() - 1;
            store->Replace({last, 0}, {last, 0}, QStringLiteral("memo"));
        }
    }
    bulk.AppendRecords(c.Stamp, TLogKind::LineAgree, c.First, c.Count);
    for (std::int64_t k = 0; k < c.Count; ++k) {
        single.AppendRecord(c.Stamp, TLogKind::LineAgree, c.First + k);
    }
    bulk.AppendRecord(c.Stamp, TLogKind::LineAgree, c.First + c.Count);
    single.AppendRecord(c.Stamp, TLogKind::LineAgree, c.First + c.Count);
    EXPECT_EQ(Rows(bulk), Rows(single));
}

INSTANTIATE_TEST_SUITE_P(
    LogStore, AppendRecords,
    testing::Values(TRecordsCase{"None", kStamp, 0, 0, false, false},
                    TRecordsCase{"One", kStamp, 0, 1, false, false},
                    TRecordsCase{"ManyAfterARunItExtends", kStamp, 100, 5000, false, true},
                    TRecordsCase{"AfterTypedText", kStamp, 7, 40, true, false},
                    // Runs keep their line offsets inside 32 bits: these cross the limit.
                    TRecordsCase{"AcrossTheOffsetLimit", kStamp, kInt32Max - 20, 50, false, true},
                    TRecordsCase{"StampKeptAsText", kLeapSecond, 3, 5, false, false}),
    [](const testing::TestParamInfo<TRecordsCase>& p) { return std::string(p.param.Name); });

// AddDumps over the bytes that DumpRoom gave, against AddDump line by line, including
// a text limit that cuts the block and a typed last row that leaves no room.
TEST(PaneStoreBulk, AddDumpsIsAddDumpLineByLine)
{
    std::vector<std::uint8_t> bytes(16 * 3000);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    }
    struct TRow
    {
        const char* Name;
        std::int64_t Limit; // in lines
        std::int64_t Lines;
    };
    for (const TRow& row : {TRow{"fits", 100000, 3000}, TRow{"cut by the limit", 1234, 3000},
                            TRow{"limit reached before", 0, 10}}) {
        SCOPED_TRACE(row.Name);
        TPaneStore bulk;
        TPaneStore single;
        for (TPaneStore* s : {&bulk, &single}) {
            s->SetTextLimit(row.Limit * kDumpLineStride);
        }
        bool bulkThrew = false;
        bool singleThrew = false;
        try {
            std::int64_t done = 0;
            while (done < row.Lines) {
                std::int64_t room = row.Lines - done;
                std::uint8_t* at = bulk.DumpRoom(room);
                ASSERT_NE(at, nullptr);
                std::memcpy(at, bytes.data() + 16 * done, static_cast<std::size_t>(16 * room));
                bulk.AddDumps(room);
                done += room;
            }
        } catch (const EOutOfResources&) {
            bulkThrew = true;
        }
        try {
            for (std::int64_t i = 0; i < row.Lines; ++i) {
                single.AddDump(bytes.data() + 16 * i, 16);
            }
        } catch (const EOutOfResources&) {
            singleThrew = true;
        }
        EXPECT_EQ(bulkThrew, singleThrew);
        EXPECT_EQ(Rows(bulk), Rows(single));
        std::int64_t contiguous = 0;
        if (bulk.Count() > 0) {
            EXPECT_EQ(std::memcmp(bulk.DumpBytes(0, contiguous), bytes.data(), 16), 0);
            EXPECT_EQ(contiguous, bulk.Count());
        }
    }

    TPaneStore typed;
    typed.Replace({0, 0}, {0, 0}, QStringLiteral("typed"));
    std::int64_t room = 5;
    EXPECT_EQ(typed.DumpRoom(room), nullptr) << "a typed last row is ended by AddDump's text path";
    EXPECT_EQ(room, 0);
}

} // namespace
