// The physical limit of loading the draw store: libsqlite3 alone steps the loader's SELECT (the
// table read backwards, newest first for a store written in order) and touches every column of
// every row, with no copy and no Qt. Best of three (ms).
//   bench_sqlite FILE

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <sqlite3.h>

namespace {

constexpr const char *Select = R"(SELECT * FROM "表" ORDER BY _rowid_ DESC)";

// Returns the rows read, or -1; sum takes what was touched, so no read can be left out.
long long loadOnce(const char *path, unsigned long long &sum)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt *statement = nullptr;
    long long rows = -1;
    if (sqlite3_prepare_v2(db, Select, -1, &statement, nullptr) == SQLITE_OK) {
        rows = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column) {
                if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                    sum += static_cast<unsigned long long>(sqlite3_column_int(statement, column));
                } else {
                    const unsigned char *text = sqlite3_column_text(statement, column);
                    const int bytes = sqlite3_column_bytes(statement, column);
                    sum += static_cast<unsigned long long>(bytes) + (text && bytes > 0 ? text[bytes - 1] : 0);
                }
            }
            ++rows;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_sqlite FILE\n");
        return 2;
    }
    long long best = std::numeric_limits<long long>::max();
    long long rows = 0;
    unsigned long long sum = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        rows = loadOnce(argv[1], sum);
        const auto took = std::chrono::steady_clock::now() - start;
        best = std::min<long long>(best, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
    }
    std::printf("rows %lld\nload_ms %lld\nchecksum %llu\n", rows, best, sum);
    return rows > 0 ? 0 : 1;
}
