<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>CMessagePage</name>
    <message>
        <source>I/O of transmitter is constant now.</source>
        <translation>変換器の入出力は現在固定されています。</translation>
    </message>
</context>
</TS>
