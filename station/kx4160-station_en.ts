<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>StationMain</name>
    <message>
        <source>此板卡（%1 第 %2 号）已有测试工位在运行（%3）：已请它来到前面。</source>
        <translation>A station runs for this card already (%1 card %2; %3): it was asked to come to the front.</translation>
    </message>
</context>
<context>
    <name>kx::station::ShiftPanel</name>
    <message>
        <source>本班</source>
        <translation>This shift</translation>
    </message>
    <message>
        <source>最近十个序列号</source>
        <translation>The last ten serials</translation>
    </message>
    <message>
        <source>（未配置结果库）</source>
        <translation>(no results store configured)</translation>
    </message>
    <message>
        <source>无法读取本班的测试：%1</source>
        <translation>The shift&apos;s runs cannot be read: %1</translation>
    </message>
    <message>
        <source>已测 %1
合格 %2
不合格 %3
一次合格率 %4
平均每张板卡 %5 秒</source>
        <translation>Tested %1
Passed %2
Failed %3
First-pass yield %4
Mean per card %5 s</translation>
    </message>
    <message>
        <source>检查夹具</source>
        <translation>CHECK FIXTURE</translation>
    </message>
</context>
<context>
    <name>kx::station::StationWindow</name>
    <message>
        <source>KX4160 生产测试工位</source>
        <translation>KX4160 production test station</translation>
    </message>
    <message>
        <source>操作员：</source>
        <translation>Operator:</translation>
    </message>
    <message>
        <source>序列号：</source>
        <translation>Serial:</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Sentence</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>请输入操作员姓名</source>
        <translation>Enter the operator&apos;s name</translation>
    </message>
    <message>
        <source>拒绝：序列号为空</source>
        <translation>Refused: the serial is empty</translation>
    </message>
    <message>
        <source>拒绝：序列号含有控制字符，或超过 64 个字符</source>
        <translation>Refused: the serial holds a control character, or is longer than 64 characters</translation>
    </message>
    <message>
        <source>拒绝：序列号 %1 不能作为文件名（不可含 / \ : * ? &quot; &lt; &gt; |，不可是 Windows 设备名，不可以点或空格结尾）</source>
        <translation>Refused: the serial %1 cannot name a file (no / \ : * ? &quot; &lt; &gt; |, no Windows device name, no trailing dot or blank)</translation>
    </message>
    <message>
        <source>拒绝：序列号 %1 不符合本产线的格式 %2</source>
        <translation>Refused: the serial %1 does not match this line&apos;s pattern %2</translation>
    </message>
    <message>
        <source>请先输入操作员姓名</source>
        <translation>Enter the operator&apos;s name first</translation>
    </message>
    <message>
        <source>运行中</source>
        <translation>running</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASS</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>FAIL</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>SKIP</translation>
    </message>
    <message>
        <source>未判定</source>
        <translation>NOT JUDGED</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>未运行</source>
        <translation>not run</translation>
    </message>
    <message>
        <source>报告：%1</source>
        <translation>Report: %1</translation>
    </message>
    <message>
        <source>无法读取此序列号以前的测试：%1</source>
        <translation>The serial&apos;s earlier runs cannot be read: %1</translation>
    </message>
    <message>
        <source>待维修：已失败 %1 次（%2）</source>
        <translation>To repair: failed %1 times (%2)</translation>
    </message>
    <message>
        <source>今天 %1</source>
        <translation>%1 today</translation>
    </message>
    <message>
        <source>%1 已于 %2 合格：再测一次？（Enter 是，Esc 否）</source>
        <translation>%1 passed at %2: test again? (Enter yes, Esc no)</translation>
    </message>
    <message>
        <source>%1 的这次测试没有记下报告文件</source>
        <translation>The store names no report file of this run of %1</translation>
    </message>
    <message>
        <source>%1 的报告 %2 已不存在</source>
        <translation>The report of %1, %2, is no longer there</translation>
    </message>
    <message>
        <source>无法打开 %1 的报告 %2：本机没有打开网页的程序</source>
        <translation>The report of %1, %2, cannot be opened: this computer has no program that opens web pages</translation>
    </message>
    <message>
        <source>已打开报告：%1</source>
        <translation>Report opened: %1</translation>
    </message>
</context>
<context>
    <name>kx::station::VerdictBanner</name>
    <message>
        <source>请扫描序列号</source>
        <translation>Scan a serial</translation>
    </message>
    <message>
        <source>测试中</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>检查夹具，然后重新测试这块板卡</source>
        <translation>check the fixture, then test the card again</translation>
    </message>
</context>
</TS>
