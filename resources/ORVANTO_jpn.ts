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
<context>
    <name>CAdjustInputPage</name>
    <message>
        <source>Input</source>
        <translation>入力</translation>
    </message>
    <message>
        <source>Zero</source>
        <translation>ゼロ</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>スパン</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>出力</translation>
    </message>
    <message>
        <source>Ch1.</source>
        <translation>CH1</translation>
    </message>
    <message>
        <source>Ch2.</source>
        <translation>CH2</translation>
    </message>
    <message>
        <source>Ch3.</source>
        <translation>CH3</translation>
    </message>
    <message>
        <source>Ch4.</source>
        <translation>CH4</translation>
    </message>
</context>
<context>
    <name>CAOTestPage</name>
    <message>
        <source>Fixed I/O.</source>
        <translation>出力固定</translation>
    </message>
    <message>
        <source>Normal.</source>
        <translation>通常動作</translation>
    </message>
    <message>
        <source>Output 1</source>
        <translation>出力1</translation>
    </message>
    <message>
        <source>Output 2</source>
        <translation>出力2</translation>
    </message>
    <message>
        <source>Output 3</source>
        <translation>出力3</translation>
    </message>
    <message>
        <source>Output 4</source>
        <translation>出力4</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Set.</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>25%</source>
        <translation>25%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75%</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
</context>
<context>
    <name>CTableFileDialog</name>
    <message>
        <source>Linearization Table</source>
        <translation>リニアライズテーブル</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>ファイル読込</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>ファイル保存</translation>
    </message>
</context>
<context>
    <name>CNVXDlg</name>
    <message>
        <source>Device Configuration.</source>
        <translation>機器の設定</translation>
    </message>
    <message>
        <source>Connect.</source>
        <translation>接続</translation>
    </message>
    <message>
        <source>Settings.</source>
        <translation>通信設定</translation>
    </message>
    <message>
        <source>Editting.</source>
        <translation>編集許可</translation>
    </message>
    <message>
        <source>Upload. &gt;</source>
        <translation>読出し &gt;</translation>
    </message>
    <message>
        <source>&lt; Download.</source>
        <translation>&lt; 書込み</translation>
    </message>
    <message>
        <source>Compare.</source>
        <translation>比較</translation>
    </message>
    <message>
        <source>Japanese.</source>
        <translation>English.</translation>
    </message>
    <message>
        <source>File Configuration.</source>
        <translation>ファイルの設定</translation>
    </message>
    <message>
        <source>Open File.</source>
        <translation>ファイル読込</translation>
    </message>
    <message>
        <source>Save File.</source>
        <translation>ファイル保存</translation>
    </message>
    <message>
        <source>Model.</source>
        <translation>機種</translation>
    </message>
    <message>
        <source>Select.</source>
        <translation>選択</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About ORVANTO</source>
        <translation>ORVANTO のバージョン情報</translation>
    </message>
    <message>
        <source>ORVANTO</source>
        <translation>ORVANTO</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>バージョン</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
