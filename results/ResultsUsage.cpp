#include "results/ResultsOptions.h"

namespace kx::results {

std::string resultsUsage(Language language)
{
    if (language == Language::English)
        return R"(Usage: kx4160-results QUERY --db STORE [OPTIONS]
Answers questions about the card runs kept in a results store.

Queries:
  yield           first-pass yield (each serial's first run that judged the
                  card) and final yield (its last), with the runs and the
                  cards each yield counts; --by day (the default), week,
                  fixture, operator, limits or backend; --since, --until
  history SERIAL  every run of the card, newest first: its failed steps with
                  their sentences and its key figures
  pareto          the failing steps and their reasons, most frequent first;
                  --since, --until
  trend KEY       a measured value's mean, min and max per day; --by fixture;
                  --since, --until
  export --csv    every run as CSV for a spreadsheet, on standard output;
                  --since, --until
  ingest FILE...  brings runs from JSON reports into the store: files, or
                  folders of them

Options:
  --db STORE       a SQLite file, or a PostgreSQL connection
                   (postgresql://HOST/DB or service=NAME; the password from
                   PGPASSWORD, PGPASSFILE, ~/.pgpass or the service file)
  --language LANG  the tables' language: zh_CN (the default) or en
  --json           the answer as one JSON object, for a program
  --html FILE      also one self-contained HTML page with the answer's figures
  --sql            yield: print its SQL with its values, for sqlite3 or psql,
                   instead of running it
  --include-sim    count the runs on the simulated card too (marked in every
                   output; left out of yield, pareto and trend by default)
  --since DATE, --until DATE
                   the days of the runs, YYYY-MM-DD, both included, as the
                   bench's clock gave them
  --help, --version

A run whose failure points at the bench is no attempt of the card: it is
left out of the yield. Exit status: 0 answered, 2 the store or the command
line refused.
)";
    return R"(用法：kx4160-results 查询 --db 存储 [选项]
回答存储中所保存的板卡测试运行的相关问题。

查询：
  yield           直通率（每个序列号第一次判定板卡的运行）和最终合格率
                  （其最后一次），以及运行次数和各合格率所计的板卡数；
                  --by day（默认）、week、fixture、operator、limits 或
                  backend；--since、--until
  history 序列号  该板卡的全部运行，最新的在前：不合格的步骤及其说明、关键数值
  pareto          不合格的步骤和原因，最常见的在前；--since、--until
  trend 数值名    某个测量值每天的平均值、最小值和最大值；--by fixture；
                  --since、--until
  export --csv    全部运行以 CSV 写到标准输出，供电子表格使用；--since、--until
  ingest 文件...  把 JSON 报告（文件，或存放报告的文件夹）中的运行导入存储

选项：
  --db 存储        SQLite 文件，或 PostgreSQL 连接
                   （postgresql://主机/数据库 或 service=名称；密码取自
                   PGPASSWORD、PGPASSFILE、~/.pgpass 或服务文件）
  --language 语言  表格的语言：zh_CN（默认）或 en
  --json           以一个 JSON 对象给出答案，供程序读取
  --html 文件      另写一个自包含的 HTML 页面，带答案的图
  --sql            yield：打印其 SQL 语句（含参数值），供 sqlite3 或 psql
                   使用，而不运行它
  --include-sim    也计入模拟板卡上的运行（在每种输出中都有标记；
                   默认不计入 yield、pareto 和 trend）
  --since 日期, --until 日期
                   运行的日期，YYYY-MM-DD，含首尾两天，按测试台的时钟
  --help, --version

失败指向测试台的运行不算板卡的一次测试：不计入合格率。
退出状态：0 已回答，2 存储或命令行被拒绝。
)";
}

} // namespace kx::results
