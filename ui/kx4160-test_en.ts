<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>kx4160-test</name>
    <message>
        <source>无法写入跟踪文件，程序将退出。（%1）</source>
        <translation>Cannot write the trace file; the program will end. (%1)</translation>
    </message>
</context>
<context>
    <name>kx::DigitalBitsPanel</name>
    <message>
        <source>开关量按位</source>
        <translation>Digital I/O by Bit</translation>
    </message>
    <message>
        <source>位</source>
        <translation>Bit</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Out</translation>
    </message>
    <message>
        <source>输入</source>
        <translation>In</translation>
    </message>
    <message>
        <source>不同</source>
        <translation>Differ</translation>
    </message>
    <message>
        <source>输出位 %1：单击翻转该位并输出</source>
        <translation>Output bit %1: click to flip it and write the output</translation>
    </message>
    <message>
        <source>输入位 %1</source>
        <translation>Input bit %1</translation>
    </message>
    <message>
        <source>输入位与输出位不同</source>
        <translation>The input bit differs from the output bit</translation>
    </message>
    <message>
        <source>输出位 %1</source>
        <translation>Output bit %1</translation>
    </message>
</context>
<context>
    <name>kx::FrmMultiBuf</name>
    <message>
        <source>多缓冲区采集方式</source>
        <translation>Multi-Buffer Acquisition</translation>
    </message>
    <message>
        <source>开始采集</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>通道%1:</source>
        <translation>Channel %1:</translation>
    </message>
    <message>
        <source>接收数据块数:</source>
        <translation>Blocks received:</translation>
    </message>
    <message>
        <source>缓冲区指针:</source>
        <translation>Buffer pointer:</translation>
    </message>
    <message>
        <source>数据丢失</source>
        <translation>Data lost</translation>
    </message>
</context>
<context>
    <name>kx::HelpMenu</name>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于 KX4160测试程序(&amp;A)…</source>
        <translation>&amp;About KX4160 Test…</translation>
    </message>
    <message>
        <source>关于 KX4160测试程序</source>
        <translation>About KX4160 Test</translation>
    </message>
    <message>
        <source>KX4160测试程序 %1</source>
        <translation>KX4160 Test %1</translation>
    </message>
    <message>
        <source>KX4160 PCI 数据采集卡的测试程序：kx4160-test（两个窗口）、kx4160-check（命令行的板卡检查）、kx4160-station（生产线的操作员工位）与 kx4160-results（结果库的查询）。

许可证：MIT（见 LICENSE）；所用的 Qt 依 LGPL 以其共享库使用。

%1</source>
        <translation>A test program for the KX4160 PCI data-acquisition card: kx4160-test (two windows), kx4160-check (the card check on the command line), kx4160-station (the operator station of a production line) and kx4160-results (questions to the results store).

Licence: MIT (see LICENSE); it uses Qt under the LGPL through Qt&apos;s shared libraries.

%1</translation>
    </message>
    <message>
        <source>说明书 README.txt 应在程序所在的文件夹中，但没有找到。</source>
        <translation>The manual, README.txt, belongs in the program&apos;s folder but is not there.</translation>
    </message>
    <message>
        <source>说明书：%1</source>
        <translation>Manual: %1</translation>
    </message>
    <message>
        <source>说明书：man kx4160-test、man kx4160-check、man kx4160-station、man kx4160-results（README 没有找到）。</source>
        <translation>Manual: man kx4160-test, man kx4160-check, man kx4160-station, man kx4160-results (the README was not found).</translation>
    </message>
    <message>
        <source>说明书：%1；另见 man kx4160-test、man kx4160-check、man kx4160-station、man kx4160-results。</source>
        <translation>Manual: %1; see also man kx4160-test, man kx4160-check, man kx4160-station, man kx4160-results.</translation>
    </message>
    <message>
        <source>打开说明书</source>
        <translation>Open the Manual</translation>
    </message>
</context>
<context>
    <name>kx::HistoryPlot</name>
    <message>
        <source>时间 (s)</source>
        <translation>Time (s)</translation>
    </message>
</context>
<context>
    <name>kx::HistoryView</name>
    <message>
        <source>各通道平均值历史（每个数据块一点）</source>
        <translation>Channel means, a point per block</translation>
    </message>
    <message>
        <source>显示时长:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>曲线断开处：数据块丢失</source>
        <translation>A break in a line: blocks lost</translation>
    </message>
    <message>
        <source>10 秒</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>60 秒</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>显示时长</source>
        <translation>Span</translation>
    </message>
</context>
<context>
    <name>kx::PlotFrame</name>
    <message>
        <source>通道%1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>电压 (V)</source>
        <translation>Voltage (V)</translation>
    </message>
</context>
<context>
    <name>kx::RecordingControl</name>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>停止记录</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>保存采集记录</source>
        <translation>Save the Recording</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>写入记录文件“%1”失败（磁盘已满或无写权限），记录已停止；采集继续进行。</source>
        <translation>Writing the recording file &quot;%1&quot; failed (disk full or no write permission); the recording has stopped, the acquisition goes on.</translation>
    </message>
    <message>
        <source>记录文件“%1”已不在原处（它或它所在的文件夹被删除或改名），记录已停止；采集继续进行。</source>
        <translation>The recording file &quot;%1&quot; is no longer where it was (it or its folder was removed or renamed); the recording has stopped, the acquisition goes on.</translation>
    </message>
    <message>
        <source>无法创建记录文件“%1”，记录没有开始；采集继续进行。</source>
        <translation>Cannot create the recording file &quot;%1&quot;; the recording has not started, the acquisition goes on.</translation>
    </message>
    <message>
        <source>“%1”是本程序正在写入的跟踪文件，不能用作记录文件；记录没有开始；采集继续进行。</source>
        <translation>&quot;%1&quot; is the trace file this program is writing and cannot be the recording file; the recording has not started, the acquisition goes on.</translation>
    </message>
    <message>
        <source>记录文件“%1”未能正常结束，其最后部分可能缺失。</source>
        <translation>The recording file &quot;%1&quot; was not closed properly; its last part may be missing.</translation>
    </message>
</context>
<context>
    <name>kx::SignalArea</name>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>峰峰值</source>
        <translation>Pk-pk</translation>
    </message>
    <message>
        <source>通道%1</source>
        <translation>Ch %1</translation>
    </message>
    <message>
        <source>本次接收块数:</source>
        <translation>Received:</translation>
    </message>
    <message>
        <source>本次丢失块数:</source>
        <translation>Lost:</translation>
    </message>
    <message>
        <source>块/秒:</source>
        <translation>Blocks/s:</translation>
    </message>
    <message>
        <source>最多等待块数:</source>
        <translation>Most waiting:</translation>
    </message>
    <message>
        <source>最长间隔(秒):</source>
        <translation>Longest gap (s):</translation>
    </message>
    <message>
        <source>数据块到达速率为设定扫描速率的 %1 倍</source>
        <translation>Blocks arrive %1× the programmed rate</translation>
    </message>
</context>
<context>
    <name>kx::TestKX4160</name>
    <message>
        <source>KX4160测试程序</source>
        <translation>KX4160 Test Program</translation>
    </message>
    <message>
        <source>基地址</source>
        <translation>Base Address</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>得到板卡的基地址</source>
        <translation>Get Base Address</translation>
    </message>
    <message>
        <source>求基地址前,必须用软件BoardSet.exe设定各个板卡的卡号</source>
        <translation>Set card numbers with BoardSet.exe before the lookup.</translation>
    </message>
    <message>
        <source>开关量</source>
        <translation>Digital I/O</translation>
    </message>
    <message>
        <source>输出：</source>
        <translation>Out:</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>输入：</source>
        <translation>In:</translation>
    </message>
    <message>
        <source>脉冲量</source>
        <translation>Pulse Output</translation>
    </message>
    <message>
        <source>分频因子</source>
        <translation>Divisor</translation>
    </message>
    <message>
        <source>时钟输出</source>
        <translation>Clock Out</translation>
    </message>
    <message>
        <source>输出后,应该在J1的20,23上有脉冲频率输出</source>
        <translation>Then J1 pins 20 and 23 carry the pulses.</translation>
    </message>
    <message>
        <source> D/A输出</source>
        <translation> D/A Output</translation>
    </message>
    <message>
        <source>DA0数值(0-FFF)</source>
        <translation>DA0 value (0-FFF)</translation>
    </message>
    <message>
        <source>DA0输出</source>
        <translation>DA0 Out</translation>
    </message>
    <message>
        <source>在J2的28输出</source>
        <translation>Out on J2 pin 28</translation>
    </message>
    <message>
        <source>DA1数值(0-FFF)</source>
        <translation>DA1 value (0-FFF)</translation>
    </message>
    <message>
        <source>DA1输出</source>
        <translation>DA1 Out</translation>
    </message>
    <message>
        <source>在J2的29输出</source>
        <translation>Out on J2 pin 29</translation>
    </message>
    <message>
        <source>A/D</source>
        <translation>A/D</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>卡号“%1”无效：卡号应为 -32768 到 32767 之间的数。</source>
        <translation>Card number &quot;%1&quot; is not valid: it must be a number from -32768 to 32767.</translation>
    </message>
    <message>
        <source>输出值“%1”无效：应为不大于 FFFF 的十六进制数。</source>
        <translation>Output value &quot;%1&quot; is not valid: it must be a hexadecimal number no greater than FFFF.</translation>
    </message>
    <message>
        <source>分频因子“%1”无效：应为 0 到 65535 之间的数（0 即 65536）。</source>
        <translation>Divisor &quot;%1&quot; is not valid: it must be a number from 0 to 65535 (0 means 65536).</translation>
    </message>
    <message>
        <source>%1数值“%2”无效：应为 0 到 7FFF 之间的十六进制数（D/A 量程 0-FFF）。</source>
        <translation>%1 value &quot;%2&quot; is not valid: it must be a hexadecimal number from 0 to 7FFF (the D/A range is 0-FFF).</translation>
    </message>
    <message>
        <source>没有有效的基地址：板卡的端口须在 %1 之内（%2 以下是 PC 自身的设备）。请先用“得到板卡的基地址”找到板卡，或在基地址框中输入 %3 之间的十六进制数。</source>
        <translation>No valid base address: a card's ports must lie within %1 (below %2 are the PC's own devices). Find the card with &quot;Get Base Address&quot; first, or type a hexadecimal number within %3 into the base address box.</translation>
    </message>
</context>
<context>
    <name>kx::WaveformView</name>
    <message>
        <source>时间 (ms)</source>
        <translation>Time (ms)</translation>
    </message>
</context>
</TS>
