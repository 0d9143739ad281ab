<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CInputSettingPage</name>
    <message>
        <source>Button1</source>
        <translation>ボタン1</translation>
    </message>
</context>
<context>
    <name>CCompareDialog</name>
    <message>
        <source>Compare Results.</source>
        <translation>比較結果</translation>
    </message>
    <message>
        <source>##</source>
        <translation>##</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>CComSettingDialog</name>
    <message>
        <source>Communication Setting.</source>
        <translation>通信設定</translation>
    </message>
    <message>
        <source>COM Port.</source>
        <translation>COMポート</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CMessagePage</name>
    <message>
        <source>I/O of transmitter is constant now.</source>
        <translation>変換器の入出力は現在固定されています。</translation>
    </message>
</context>
</TS>
