<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CDLG1</name>
    <message>
        <source>串口1（TTL）</source>
        <translation>Serial port 1 (TTL)</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>串口1（TTL） 波特率</source>
        <translation>Serial port 1 (TTL) Baud rate</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>串口1（TTL） 格式</source>
        <translation>Serial port 1 (TTL) Format</translation>
    </message>
    <message>
        <source>串口2（TTL/485）</source>
        <translation>Serial port 2 (TTL/485)</translation>
    </message>
    <message>
        <source>串口2（TTL/485） 波特率</source>
        <translation>Serial port 2 (TTL/485) Baud rate</translation>
    </message>
    <message>
        <source>串口2（TTL/485） 格式</source>
        <translation>Serial port 2 (TTL/485) Format</translation>
    </message>
    <message>
        <source>串口3（485）</source>
        <translation>Serial port 3 (485)</translation>
    </message>
    <message>
        <source>串口3（485） 波特率</source>
        <translation>Serial port 3 (485) Baud rate</translation>
    </message>
    <message>
        <source>串口3（485） 格式</source>
        <translation>Serial port 3 (485) Format</translation>
    </message>
    <message>
        <source>澜序云</source>
        <translation>Lanxu Cloud</translation>
    </message>
    <message>
        <source>启用云服务器</source>
        <translation>Enable cloud server</translation>
    </message>
    <message>
        <source>组号</source>
        <translation>Group number</translation>
    </message>
    <message>
        <source>站点号</source>
        <translation>Station number</translation>
    </message>
    <message>
        <source>MODBUS地址</source>
        <translation>MODBUS address</translation>
    </message>
    <message>
        <source>终端ID</source>
        <translation>Terminal ID</translation>
    </message>
    <message>
        <source>不使用澜序云</source>
        <translation>Do not use Lanxu Cloud</translation>
    </message>
    <message>
        <source>网络协议</source>
        <translation>Network protocol</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <source>网口</source>
        <translation>Ethernet port</translation>
    </message>
    <message>
        <source>自动获取IP</source>
        <translation>Obtain IP automatically</translation>
    </message>
    <message>
        <source>本机IP</source>
        <translation>Device IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>DNS服务器</source>
        <translation>DNS server</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>MAC地址</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>网络通道1</source>
        <translation>Network channel 1</translation>
    </message>
    <message>
        <source>协议类型</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>网络通道1 协议类型</source>
        <translation>Network channel 1 Protocol</translation>
    </message>
    <message>
        <source>目标IP/域名</source>
        <translation>Target IP/domain</translation>
    </message>
    <message>
        <source>网络通道1 目标IP/域名</source>
        <translation>Network channel 1 Target IP/domain</translation>
    </message>
    <message>
        <source>目标端口</source>
        <translation>Target port</translation>
    </message>
    <message>
        <source>网络通道1 目标端口</source>
        <translation>Network channel 1 Target port</translation>
    </message>
    <message>
        <source>网络通道2</source>
        <translation>Network channel 2</translation>
    </message>
    <message>
        <source>网络通道2 协议类型</source>
        <translation>Network channel 2 Protocol</translation>
    </message>
    <message>
        <source>网络通道2 目标IP/域名</source>
        <translation>Network channel 2 Target IP/domain</translation>
    </message>
    <message>
        <source>网络通道2 目标端口</source>
        <translation>Network channel 2 Target port</translation>
    </message>
</context>
<context>
    <name>CDLG2</name>
    <message>
        <source>服务器参数</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>站点号</source>
        <translation>Station number</translation>
    </message>
    <message>
        <source>网络协议</source>
        <translation>Network protocol</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>UDP</source>
        <translation>UDP</translation>
    </message>
    <message>
        <source>主服务器IP</source>
        <translation>Main server IP</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>主服务器 端口</source>
        <translation>Main server Port</translation>
    </message>
    <message>
        <source>主服务器域名</source>
        <translation>Main server domain</translation>
    </message>
    <message>
        <source>0/59</source>
        <translation>0/59</translation>
    </message>
    <message>
        <source>启用APN</source>
        <translation>Enable APN</translation>
    </message>
    <message>
        <source>APN</source>
        <translation>APN</translation>
    </message>
    <message>
        <source>备用服务器</source>
        <translation>Backup server</translation>
    </message>
    <message>
        <source>备服务器IP</source>
        <translation>Backup server IP</translation>
    </message>
    <message>
        <source>备服务器 端口</source>
        <translation>Backup server Port</translation>
    </message>
    <message>
        <source>备服务器域名</source>
        <translation>Backup server domain</translation>
    </message>
    <message>
        <source>指定数据头</source>
        <translation>Data header</translation>
    </message>
    <message>
        <source>指定数据头 启用</source>
        <translation>Data header Enable</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>指定数据头 16进制</source>
        <translation>Data header Hex</translation>
    </message>
    <message>
        <source>16进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>数据包加头</source>
        <translation>Header on data packets</translation>
    </message>
    <message>
        <source>0/15</source>
        <translation>0/15</translation>
    </message>
    <message>
        <source>登录/注册参数</source>
        <translation>Login/registration</translation>
    </message>
    <message>
        <source>登录/注册参数 启用</source>
        <translation>Login/registration Enable</translation>
    </message>
    <message>
        <source>登录/注册参数 16进制</source>
        <translation>Login/registration Hex</translation>
    </message>
    <message>
        <source>登录包内容</source>
        <translation>Login packet</translation>
    </message>
    <message>
        <source>0/31</source>
        <translation>0/31</translation>
    </message>
    <message>
        <source>响应包内容</source>
        <translation>Response packet</translation>
    </message>
    <message>
        <source>登录/注册参数 响应包内容</source>
        <translation>Login/registration Response packet</translation>
    </message>
    <message>
        <source>0/7</source>
        <translation>0/7</translation>
    </message>
    <message>
        <source>注册失败次数</source>
        <translation>Registration failures</translation>
    </message>
    <message>
        <source>注册间隔时间</source>
        <translation>Registration interval</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>心跳参数</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>心跳参数 启用</source>
        <translation>Heartbeat Enable</translation>
    </message>
    <message>
        <source>心跳参数 16进制</source>
        <translation>Heartbeat Hex</translation>
    </message>
    <message>
        <source>心跳包内容</source>
        <translation>Heartbeat packet</translation>
    </message>
    <message>
        <source>心跳参数 响应包内容</source>
        <translation>Heartbeat Response packet</translation>
    </message>
    <message>
        <source>心跳失败次数</source>
        <translation>Heartbeat failures</translation>
    </message>
    <message>
        <source>心跳间隔时间</source>
        <translation>Heartbeat interval</translation>
    </message>
    <message>
        <source>应答参数</source>
        <translation>Answer</translation>
    </message>
    <message>
        <source>应答参数 启用</source>
        <translation>Answer Enable</translation>
    </message>
    <message>
        <source>应答参数 16进制</source>
        <translation>Answer Hex</translation>
    </message>
    <message>
        <source>应答包内容</source>
        <translation>Answer packet</translation>
    </message>
    <message>
        <source>应答参数 响应包内容</source>
        <translation>Answer Response packet</translation>
    </message>
</context>
<context>
    <name>CDLG3</name>
    <message>
        <source>IO设置</source>
        <translation>IO settings</translation>
    </message>
    <message>
        <source>通道类型</source>
        <translation>Channel type</translation>
    </message>
    <message>
        <source>档位选择</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>IN0通道</source>
        <translation>IN0 channel</translation>
    </message>
    <message>
        <source>IN0通道 通道类型</source>
        <translation>IN0 channel Channel type</translation>
    </message>
    <message>
        <source>IN0通道 档位选择</source>
        <translation>IN0 channel Range</translation>
    </message>
    <message>
        <source>IN1通道</source>
        <translation>IN1 channel</translation>
    </message>
    <message>
        <source>IN1通道 通道类型</source>
        <translation>IN1 channel Channel type</translation>
    </message>
    <message>
        <source>IN1通道 档位选择</source>
        <translation>IN1 channel Range</translation>
    </message>
    <message>
        <source>IN2通道</source>
        <translation>IN2 channel</translation>
    </message>
    <message>
        <source>IN2通道 通道类型</source>
        <translation>IN2 channel Channel type</translation>
    </message>
    <message>
        <source>IN2通道 档位选择</source>
        <translation>IN2 channel Range</translation>
    </message>
    <message>
        <source>IN3通道</source>
        <translation>IN3 channel</translation>
    </message>
    <message>
        <source>IN3通道 通道类型</source>
        <translation>IN3 channel Channel type</translation>
    </message>
    <message>
        <source>IN3通道 档位选择</source>
        <translation>IN3 channel Range</translation>
    </message>
    <message>
        <source>IN4通道</source>
        <translation>IN4 channel</translation>
    </message>
    <message>
        <source>IN4通道 通道类型</source>
        <translation>IN4 channel Channel type</translation>
    </message>
    <message>
        <source>IN4通道 档位选择</source>
        <translation>IN4 channel Range</translation>
    </message>
    <message>
        <source>IN5通道</source>
        <translation>IN5 channel</translation>
    </message>
    <message>
        <source>IN5通道 通道类型</source>
        <translation>IN5 channel Channel type</translation>
    </message>
    <message>
        <source>IN5通道 档位选择</source>
        <translation>IN5 channel Range</translation>
    </message>
    <message>
        <source>IN6通道</source>
        <translation>IN6 channel</translation>
    </message>
    <message>
        <source>IN6通道 通道类型</source>
        <translation>IN6 channel Channel type</translation>
    </message>
    <message>
        <source>IN6通道 档位选择</source>
        <translation>IN6 channel Range</translation>
    </message>
    <message>
        <source>IN7通道</source>
        <translation>IN7 channel</translation>
    </message>
    <message>
        <source>IN7通道 通道类型</source>
        <translation>IN7 channel Channel type</translation>
    </message>
    <message>
        <source>IN7通道 档位选择</source>
        <translation>IN7 channel Range</translation>
    </message>
</context>
<context>
    <name>CDLG4</name>
    <message>
        <source>自定义参数</source>
        <translation>Custom parameters</translation>
    </message>
    <message>
        <source>0x0</source>
        <translation>0x0</translation>
    </message>
    <message>
        <source>0x1</source>
        <translation>0x1</translation>
    </message>
    <message>
        <source>0x2</source>
        <translation>0x2</translation>
    </message>
    <message>
        <source>0x3</source>
        <translation>0x3</translation>
    </message>
    <message>
        <source>0x4</source>
        <translation>0x4</translation>
    </message>
    <message>
        <source>0x5</source>
        <translation>0x5</translation>
    </message>
    <message>
        <source>0x6</source>
        <translation>0x6</translation>
    </message>
    <message>
        <source>0x7</source>
        <translation>0x7</translation>
    </message>
    <message>
        <source>0x8</source>
        <translation>0x8</translation>
    </message>
    <message>
        <source>0x9</source>
        <translation>0x9</translation>
    </message>
    <message>
        <source>00x</source>
        <translation>00x</translation>
    </message>
    <message>
        <source>自定义参数 0</source>
        <translation>Custom parameters 0</translation>
    </message>
    <message>
        <source>自定义参数 1</source>
        <translation>Custom parameters 1</translation>
    </message>
    <message>
        <source>自定义参数 2</source>
        <translation>Custom parameters 2</translation>
    </message>
    <message>
        <source>自定义参数 3</source>
        <translation>Custom parameters 3</translation>
    </message>
    <message>
        <source>自定义参数 4</source>
        <translation>Custom parameters 4</translation>
    </message>
    <message>
        <source>自定义参数 5</source>
        <translation>Custom parameters 5</translation>
    </message>
    <message>
        <source>自定义参数 6</source>
        <translation>Custom parameters 6</translation>
    </message>
    <message>
        <source>自定义参数 7</source>
        <translation>Custom parameters 7</translation>
    </message>
    <message>
        <source>自定义参数 8</source>
        <translation>Custom parameters 8</translation>
    </message>
    <message>
        <source>自定义参数 9</source>
        <translation>Custom parameters 9</translation>
    </message>
    <message>
        <source>01x</source>
        <translation>01x</translation>
    </message>
    <message>
        <source>自定义参数 10</source>
        <translation>Custom parameters 10</translation>
    </message>
    <message>
        <source>自定义参数 11</source>
        <translation>Custom parameters 11</translation>
    </message>
    <message>
        <source>自定义参数 12</source>
        <translation>Custom parameters 12</translation>
    </message>
    <message>
        <source>自定义参数 13</source>
        <translation>Custom parameters 13</translation>
    </message>
    <message>
        <source>自定义参数 14</source>
        <translation>Custom parameters 14</translation>
    </message>
    <message>
        <source>自定义参数 15</source>
        <translation>Custom parameters 15</translation>
    </message>
    <message>
        <source>自定义参数 16</source>
        <translation>Custom parameters 16</translation>
    </message>
    <message>
        <source>自定义参数 17</source>
        <translation>Custom parameters 17</translation>
    </message>
    <message>
        <source>自定义参数 18</source>
        <translation>Custom parameters 18</translation>
    </message>
    <message>
        <source>自定义参数 19</source>
        <translation>Custom parameters 19</translation>
    </message>
    <message>
        <source>02x</source>
        <translation>02x</translation>
    </message>
    <message>
        <source>自定义参数 20</source>
        <translation>Custom parameters 20</translation>
    </message>
    <message>
        <source>自定义参数 21</source>
        <translation>Custom parameters 21</translation>
    </message>
    <message>
        <source>自定义参数 22</source>
        <translation>Custom parameters 22</translation>
    </message>
    <message>
        <source>自定义参数 23</source>
        <translation>Custom parameters 23</translation>
    </message>
    <message>
        <source>自定义参数 24</source>
        <translation>Custom parameters 24</translation>
    </message>
    <message>
        <source>自定义参数 25</source>
        <translation>Custom parameters 25</translation>
    </message>
    <message>
        <source>自定义参数 26</source>
        <translation>Custom parameters 26</translation>
    </message>
    <message>
        <source>自定义参数 27</source>
        <translation>Custom parameters 27</translation>
    </message>
    <message>
        <source>自定义参数 28</source>
        <translation>Custom parameters 28</translation>
    </message>
    <message>
        <source>自定义参数 29</source>
        <translation>Custom parameters 29</translation>
    </message>
    <message>
        <source>03x</source>
        <translation>03x</translation>
    </message>
    <message>
        <source>自定义参数 30</source>
        <translation>Custom parameters 30</translation>
    </message>
    <message>
        <source>自定义参数 31</source>
        <translation>Custom parameters 31</translation>
    </message>
    <message>
        <source>自定义参数 32</source>
        <translation>Custom parameters 32</translation>
    </message>
    <message>
        <source>自定义参数 33</source>
        <translation>Custom parameters 33</translation>
    </message>
    <message>
        <source>自定义参数 34</source>
        <translation>Custom parameters 34</translation>
    </message>
    <message>
        <source>自定义参数 35</source>
        <translation>Custom parameters 35</translation>
    </message>
    <message>
        <source>自定义参数 36</source>
        <translation>Custom parameters 36</translation>
    </message>
    <message>
        <source>自定义参数 37</source>
        <translation>Custom parameters 37</translation>
    </message>
    <message>
        <source>自定义参数 38</source>
        <translation>Custom parameters 38</translation>
    </message>
    <message>
        <source>自定义参数 39</source>
        <translation>Custom parameters 39</translation>
    </message>
    <message>
        <source>自动IO扩展</source>
        <translation>Automatic IO expansion</translation>
    </message>
    <message>
        <source>激活IO扩展</source>
        <translation>Activate IO expansion</translation>
    </message>
    <message>
        <source>作为头模块，需要勾选。</source>
        <translation>Tick it for a head module.</translation>
    </message>
    <message>
        <source>作为扩展IO，不可勾选。</source>
        <translation>Do not tick it for an expansion IO.</translation>
    </message>
    <message>
        <source>软件版本为W45*的既可以做头模</source>
        <translation>Firmware W45* can be a head</translation>
    </message>
    <message>
        <source>块，也可以做扩展IO</source>
        <translation>module or an expansion IO</translation>
    </message>
    <message>
        <source>其它版本只能做头模块</source>
        <translation>Other firmware: head module only</translation>
    </message>
    <message>
        <source>W45*做头模块扩展口为UART2</source>
        <translation>W45* as head: expansion on UART2</translation>
    </message>
    <message>
        <source>其它版本做头模块扩展口为UART1</source>
        <translation>Others as head: expansion on UART1</translation>
    </message>
    <message>
        <source>上位机只能向主模块采集数据</source>
        <translation>The PC collects data from the head module only</translation>
    </message>
    <message>
        <source>主动上传</source>
        <translation>Active upload</translation>
    </message>
    <message>
        <source>开启主动上传</source>
        <translation>Enable active upload</translation>
    </message>
    <message>
        <source>上传通道</source>
        <translation>Upload channel</translation>
    </message>
    <message>
        <source>主站地址</source>
        <translation>Master address</translation>
    </message>
    <message>
        <source>上传周期</source>
        <translation>Upload period</translation>
    </message>
    <message>
        <source>×0.1秒</source>
        <translation>×0.1 s</translation>
    </message>
    <message>
        <source>上传AI数量</source>
        <translation>AI count</translation>
    </message>
    <message>
        <source>上传DI数量</source>
        <translation>DI count</translation>
    </message>
    <message>
        <source>上传DO数量</source>
        <translation>DO count</translation>
    </message>
    <message>
        <source>*上传内容从0开始，最多255个</source>
        <translation>*Uploads count from 0, at most 255</translation>
    </message>
</context>
<context>
    <name>CDLG5</name>
    <message>
        <source>站点号</source>
        <translation>Station number</translation>
    </message>
    <message>
        <source>开关量输出</source>
        <translation>Digital outputs</translation>
    </message>
    <message>
        <source>DO0(Q0)</source>
        <translation>DO0(Q0)</translation>
    </message>
    <message>
        <source>DO0 通</source>
        <translation>DO0 On</translation>
    </message>
    <message>
        <source>通</source>
        <translation>On</translation>
    </message>
    <message>
        <source>DO0 断</source>
        <translation>DO0 Off</translation>
    </message>
    <message>
        <source>断</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>DO1(Q1)</source>
        <translation>DO1(Q1)</translation>
    </message>
    <message>
        <source>DO1 通</source>
        <translation>DO1 On</translation>
    </message>
    <message>
        <source>DO1 断</source>
        <translation>DO1 Off</translation>
    </message>
    <message>
        <source>DO2(Q2)</source>
        <translation>DO2(Q2)</translation>
    </message>
    <message>
        <source>DO2 通</source>
        <translation>DO2 On</translation>
    </message>
    <message>
        <source>DO2 断</source>
        <translation>DO2 Off</translation>
    </message>
    <message>
        <source>DO3(Q3)</source>
        <translation>DO3(Q3)</translation>
    </message>
    <message>
        <source>DO3 通</source>
        <translation>DO3 On</translation>
    </message>
    <message>
        <source>DO3 断</source>
        <translation>DO3 Off</translation>
    </message>
    <message>
        <source>DO4(Q4)</source>
        <translation>DO4(Q4)</translation>
    </message>
    <message>
        <source>DO4 通</source>
        <translation>DO4 On</translation>
    </message>
    <message>
        <source>DO4 断</source>
        <translation>DO4 Off</translation>
    </message>
    <message>
        <source>DO5(Q5)</source>
        <translation>DO5(Q5)</translation>
    </message>
    <message>
        <source>DO5 通</source>
        <translation>DO5 On</translation>
    </message>
    <message>
        <source>DO5 断</source>
        <translation>DO5 Off</translation>
    </message>
    <message>
        <source>DO6(Q6)</source>
        <translation>DO6(Q6)</translation>
    </message>
    <message>
        <source>DO6 通</source>
        <translation>DO6 On</translation>
    </message>
    <message>
        <source>DO6 断</source>
        <translation>DO6 Off</translation>
    </message>
    <message>
        <source>DO7(Q7)</source>
        <translation>DO7(Q7)</translation>
    </message>
    <message>
        <source>DO7 通</source>
        <translation>DO7 On</translation>
    </message>
    <message>
        <source>DO7 断</source>
        <translation>DO7 Off</translation>
    </message>
    <message>
        <source>开关量输出 查询</source>
        <translation>Digital outputs Read</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用）</source>
        <translation>Digital inputs (first 8 shared with analogue)</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN0</source>
        <translation>Digital inputs (first 8 shared with analogue) IN0</translation>
    </message>
    <message>
        <source>IN0</source>
        <translation>IN0</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN1</source>
        <translation>Digital inputs (first 8 shared with analogue) IN1</translation>
    </message>
    <message>
        <source>IN1</source>
        <translation>IN1</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN2</source>
        <translation>Digital inputs (first 8 shared with analogue) IN2</translation>
    </message>
    <message>
        <source>IN2</source>
        <translation>IN2</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN3</source>
        <translation>Digital inputs (first 8 shared with analogue) IN3</translation>
    </message>
    <message>
        <source>IN3</source>
        <translation>IN3</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN4</source>
        <translation>Digital inputs (first 8 shared with analogue) IN4</translation>
    </message>
    <message>
        <source>IN4</source>
        <translation>IN4</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN5</source>
        <translation>Digital inputs (first 8 shared with analogue) IN5</translation>
    </message>
    <message>
        <source>IN5</source>
        <translation>IN5</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN6</source>
        <translation>Digital inputs (first 8 shared with analogue) IN6</translation>
    </message>
    <message>
        <source>IN6</source>
        <translation>IN6</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） IN7</source>
        <translation>Digital inputs (first 8 shared with analogue) IN7</translation>
    </message>
    <message>
        <source>IN7</source>
        <translation>IN7</translation>
    </message>
    <message>
        <source>IN8</source>
        <translation>IN8</translation>
    </message>
    <message>
        <source>IN9</source>
        <translation>IN9</translation>
    </message>
    <message>
        <source>IN10</source>
        <translation>IN10</translation>
    </message>
    <message>
        <source>IN11</source>
        <translation>IN11</translation>
    </message>
    <message>
        <source>IN12</source>
        <translation>IN12</translation>
    </message>
    <message>
        <source>IN13</source>
        <translation>IN13</translation>
    </message>
    <message>
        <source>IN14</source>
        <translation>IN14</translation>
    </message>
    <message>
        <source>IN15</source>
        <translation>IN15</translation>
    </message>
    <message>
        <source>开关量输入（前8路与模拟量共用） 查询</source>
        <translation>Digital inputs (first 8 shared with analogue) Read</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V）</source>
        <translation>Analogue inputs (current in mA, voltage in V)</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN0</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN0</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN1</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN1</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN2</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN2</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN3</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN3</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN4</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN4</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN5</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN5</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN6</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN6</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） IN7</source>
        <translation>Analogue inputs (current in mA, voltage in V) IN7</translation>
    </message>
    <message>
        <source>模拟量输入（电流档单位为mA，电压档单位为V） 查询</source>
        <translation>Analogue inputs (current in mA, voltage in V) Read</translation>
    </message>
    <message>
        <source>时钟</source>
        <translation>Clock</translation>
    </message>
    <message>
        <source>年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>日</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>时</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>分</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>Second</translation>
    </message>
    <message>
        <source>系统时间</source>
        <translation>PC clock</translation>
    </message>
    <message>
        <source>时钟 查询</source>
        <translation>Clock Read</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>自动刷新</source>
        <translation>Auto refresh</translation>
    </message>
    <message>
        <source>依次查询开关量输出、开关量输入、模拟量输入和时钟，每项间隔所设秒数</source>
        <translation>Reads the relays, the digital inputs, the analogue inputs and the clock in turn, one each interval</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>自动刷新 间隔</source>
        <translation>Auto refresh Interval</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Modbus请求</source>
        <translation>Modbus request</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>Modbus请求 功能码</source>
        <translation>Modbus request Function</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Modbus请求 地址</source>
        <translation>Modbus request Address</translation>
    </message>
    <message>
        <source>0～65535，十进制或0x开头的十六进制</source>
        <translation>0..65535, decimal or hex starting with 0x</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Modbus请求 数量</source>
        <translation>Modbus request Count</translation>
    </message>
    <message>
        <source>写入值</source>
        <translation>Values</translation>
    </message>
    <message>
        <source>Modbus请求 写入值</source>
        <translation>Modbus request Values</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Modbus请求 发送</source>
        <translation>Modbus request Send</translation>
    </message>
    <message>
        <source>Modbus请求 结果</source>
        <translation>Modbus request Result</translation>
    </message>
    <message>
        <source>十进制</source>
        <translation>Decimal</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
</context>
<context>
    <name>CDLG6</name>
    <message>
        <source>LAN网口自身参数</source>
        <translation>LAN port (device)</translation>
    </message>
    <message>
        <source>本机IP</source>
        <translation>Device IP</translation>
    </message>
    <message>
        <source>子网掩码</source>
        <translation>Subnet mask</translation>
    </message>
    <message>
        <source>默认网关</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>LAN网络通道1</source>
        <translation>LAN channel 1</translation>
    </message>
    <message>
        <source>协议类型</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>LAN网络通道1 协议类型</source>
        <translation>LAN channel 1 Protocol</translation>
    </message>
    <message>
        <source>目标IP</source>
        <translation>Target IP</translation>
    </message>
    <message>
        <source>LAN网络通道1 目标IP</source>
        <translation>LAN channel 1 Target IP</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>LAN网络通道1 端口</source>
        <translation>LAN channel 1 Port</translation>
    </message>
    <message>
        <source>LAN网络通道2</source>
        <translation>LAN channel 2</translation>
    </message>
    <message>
        <source>LAN网络通道2 协议类型</source>
        <translation>LAN channel 2 Protocol</translation>
    </message>
    <message>
        <source>LAN网络通道2 目标IP</source>
        <translation>LAN channel 2 Target IP</translation>
    </message>
    <message>
        <source>LAN网络通道2 端口</source>
        <translation>LAN channel 2 Port</translation>
    </message>
</context>
<context>
    <name>CDLGUart</name>
    <message>
        <source>选择串口号</source>
        <translation>Select serial port</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>格    式：</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Auto-detect</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>重新列出本机的串口（列表每半秒自动更新）</source>
        <translation>Lists the machine&apos;s serial ports again (the list also updates every half second)</translation>
    </message>
    <message>
        <source>离线编辑</source>
        <translation>Edit offline</translation>
    </message>
    <message>
        <source>不连接设备，编辑页面或配置文件，之后再连接写入</source>
        <translation>Edit the pages or a profile without a device, and connect to write them later</translation>
    </message>
</context>
<context>
    <name>velqo</name>
    <message>
        <source>RK20/RK60，%1.%2.%3.%4 版</source>
        <translation>RK20/RK60, version %1.%2.%3.%4</translation>
    </message>
    <message>
        <source>关于 RK20/RK60</source>
        <translation>About RK20/RK60</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>加载配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>设备的值</source>
        <translation>Device value</translation>
    </message>
    <message>
        <source>文件的值</source>
        <translation>File value</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source> 设备的值</source>
        <translation> device value</translation>
    </message>
    <message>
        <source> 文件的值</source>
        <translation> file value</translation>
    </message>
    <message>
        <source> 结果</source>
        <translation> result</translation>
    </message>
    <message>
        <source>文件中有 %1 个字段与设备不同，已勾选。</source>
        <translation>%1 field(s) of the file differ from the device; they are ticked.</translation>
    </message>
    <message>
        <source>设备已与文件一致。</source>
        <translation>The device already matches the file.</translation>
    </message>
    <message>
        <source>写入所选</source>
        <translation>Write selected</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>设备已保存</source>
        <translation>Saved on device</translation>
    </message>
    <message>
        <source>设备未保存</source>
        <translation>Not saved on device</translation>
    </message>
    <message>
        <source>写入后读回：%1 个字段与文件不同。</source>
        <translation>Read back after writing: %1 field(s) differ from the file.</translation>
    </message>
    <message>
        <source>写入后读回：所选字段均与文件一致。</source>
        <translation>Read back after writing: every selected field matches the file.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>此页面尚未提供</source>
        <translation>This page is not available yet</translation>
    </message>
    <message>
        <source>RK20/RK60参数设置软件</source>
        <translation>RK20/RK60 Configuration</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>更改串口</source>
        <translation>Change port</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>加载配置…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>单片机：	用户程序：</source>
        <translation>MCU:	User program:</translation>
    </message>
    <message>
        <source>单片机：%1	用户程序：%2</source>
        <translation>MCU: %1	User program: %2</translation>
    </message>
    <message>
        <source>已完成查询</source>
        <translation>Read complete</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>关于 Velqo(&amp;A)...</source>
        <translation>&amp;About Velqo...</translation>
    </message>
    <message>
        <source>关闭软件</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>是否关闭软件？</source>
        <translation>Close the program?</translation>
    </message>
    <message>
        <source>通讯参数</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>服务器参数</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>IO参数</source>
        <translation>IO</translation>
    </message>
    <message>
        <source>RTU参数</source>
        <translation>RTU</translation>
    </message>
    <message>
        <source>调试功能</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>LAN网口参数</source>
        <translation>LAN port</translation>
    </message>
    <message>
        <source>配置文件 (*.json);;所有文件 (*)</source>
        <translation>Profiles (*.json);;All files (*)</translation>
    </message>
    <message>
        <source>读取站点号</source>
        <translation>reading the station number</translation>
    </message>
    <message>
        <source>握手</source>
        <translation>handshake</translation>
    </message>
    <message>
        <source>读取单片机版本</source>
        <translation>reading the MCU version</translation>
    </message>
    <message>
        <source>读取用户程序版本</source>
        <translation>reading the user program version</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>无法打开当前通信串口！串口被占用。</source>
        <translation>Cannot open the serial port! It is in use.</translation>
    </message>
    <message>
        <source>无法打开当前通信串口！</source>
        <translation>Cannot open the serial port!</translation>
    </message>
    <message>
        <source>正在连接设备……</source>
        <translation>Connecting to the device…</translation>
    </message>
    <message>
        <source>等待设备应答：%1</source>
        <translation>Waiting for the device: %1</translation>
    </message>
    <message>
        <source>（%1 次请求无应答）</source>
        <translation> (%1 requests unanswered)</translation>
    </message>
    <message>
        <source>已停止连接，端口已关闭。</source>
        <translation>Stopped connecting, port closed.</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>无法保存配置文件 %1：%2</source>
        <translation>Cannot save the profile %1: %2</translation>
    </message>
    <message>
        <source>配置已保存到 %1</source>
        <translation>Profile saved to %1</translation>
    </message>
    <message>
        <source>打开配置</source>
        <translation>Open profile</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1：%2</source>
        <translation>Cannot read the profile %1: %2</translation>
    </message>
    <message>
        <source>配置文件 %1 不能使用，未写入设备：
%2</source>
        <translation>The profile %1 cannot be used; nothing was written to the device:
%2</translation>
    </message>
    <message>
        <source>正在与设备通信，请稍后再加载配置。</source>
        <translation>Talking to the device; load the profile when it has finished.</translation>
    </message>
    <message>
        <source>未勾选任何字段。</source>
        <translation>No field is ticked.</translation>
    </message>
    <message>
        <source>正在与设备通信，请稍后再写入。</source>
        <translation>Talking to the device; write when it has finished.</translation>
    </message>
    <message>
        <source>未写入设备：
%1</source>
        <translation>Not written to the device:
%1</translation>
    </message>
    <message>
        <source>未能保存备份，未写入设备。
%1</source>
        <translation>Could not save a backup; nothing was written to the device.
%1</translation>
    </message>
    <message>
        <source>站点号不允许大于65535。</source>
        <translation>The station number may not exceed 65535.</translation>
    </message>
    <message>
        <source>网络通道1 目标IP/域名不允许超过%1个字节！</source>
        <translation>Network channel 1 target IP/domain may not exceed %1 bytes!</translation>
    </message>
    <message>
        <source>当前值不允许超过%1！</source>
        <translation>The value may not exceed %1!</translation>
    </message>
    <message>
        <source>%1不允许超过%2个字节！</source>
        <translation>%1 may not exceed %2 bytes!</translation>
    </message>
    <message>
        <source>请选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>开关量</source>
        <translation>Digital</translation>
    </message>
    <message>
        <source>模拟量</source>
        <translation>Analogue</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>关闭通道</source>
        <translation>Channel off</translation>
    </message>
    <message>
        <source>串口1</source>
        <translation>Serial port 1</translation>
    </message>
    <message>
        <source>4G云</source>
        <translation>4G cloud</translation>
    </message>
    <message>
        <source>备用</source>
        <translation>Reserved</translation>
    </message>
    <message>
        <source>网络通道1</source>
        <translation>Network channel 1</translation>
    </message>
    <message>
        <source>网口云</source>
        <translation>Ethernet cloud</translation>
    </message>
    <message>
        <source>串口2</source>
        <translation>Serial port 2</translation>
    </message>
    <message>
        <source>串口3</source>
        <translation>Serial port 3</translation>
    </message>
    <message>
        <source>标准UDP</source>
        <translation>Standard UDP</translation>
    </message>
    <message>
        <source>网络通道2</source>
        <translation>Network channel 2</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source> (异常码 %1)</source>
        <translation> (exception code %1)</translation>
    </message>
    <message>
        <source>缺少站点号，请先在通讯参数页查询站点号！</source>
        <translation>No station number: read it on the Communication page first!</translation>
    </message>
    <message>
        <source>请输入有效的日期和时间，年份为2000～2255！</source>
        <translation>Enter a valid date and time, year 2000 to 2255!</translation>
    </message>
    <message>
        <source>通</source>
        <translation>On</translation>
    </message>
    <message>
        <source>断</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>无法控制继电器输出！</source>
        <translation>Cannot switch the relay output!</translation>
    </message>
    <message>
        <source>无法查询开关量输出！</source>
        <translation>Cannot read the digital outputs!</translation>
    </message>
    <message>
        <source>无法查询开关量输入！</source>
        <translation>Cannot read the digital inputs!</translation>
    </message>
    <message>
        <source>无法查询模拟量输入！</source>
        <translation>Cannot read the analogue inputs!</translation>
    </message>
    <message>
        <source>无法查询时间！</source>
        <translation>Cannot read the clock!</translation>
    </message>
    <message>
        <source>无法设置时间！</source>
        <translation>Cannot set the clock!</translation>
    </message>
    <message>
        <source>无法创建备份文件夹 %1</source>
        <translation>Cannot create the backup folder %1</translation>
    </message>
    <message>
        <source>无法写入备份文件 %1：%2</source>
        <translation>Cannot write the backup file %1: %2</translation>
    </message>
    <message>
        <source>无法写入备份文件 %1</source>
        <translation>Cannot write the backup file %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>应为对象</source>
        <translation>expected an object</translation>
    </message>
    <message>
        <source>未知字段</source>
        <translation>unknown field</translation>
    </message>
    <message>
        <source>不是有效的JSON（第%1字节：%2）</source>
        <translation>not valid JSON (byte %1: %2)</translation>
    </message>
    <message>
        <source>不是配置文件：应为JSON对象</source>
        <translation>not a profile: expected a JSON object</translation>
    </message>
    <message>
        <source>应为 &quot;%1&quot;</source>
        <translation>expected &quot;%1&quot;</translation>
    </message>
    <message>
        <source>应为正整数</source>
        <translation>expected a positive integer</translation>
    </message>
    <message>
        <source>版本%1比本程序能读的版本%2新</source>
        <translation>version %1 is newer than version %2, the newest this program reads</translation>
    </message>
    <message>
        <source>未知字段：%1</source>
        <translation>unknown fields: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>lan：此设备（%1）没有LAN网口</source>
        <translation>lan: this device (%1) has no LAN port</translation>
    </message>
    <message>
        <source>taken.mcu：配置取自%1，设备是%2</source>
        <translation>taken.mcu: the profile was taken from %1, the device is %2</translation>
    </message>
    <message>
        <source>与文件中写同一处的其他字段不一致（写入后读回 %1）</source>
        <translation>disagrees with another field of the file written to the same place (read back after writing: %1)</translation>
    </message>
    <message>
        <source>应为整数</source>
        <translation>expected an integer</translation>
    </message>
    <message>
        <source>超出范围 %1..%2</source>
        <translation>out of range %1..%2</translation>
    </message>
    <message>
        <source>应为 true 或 false</source>
        <translation>expected true or false</translation>
    </message>
    <message>
        <source>应为字符串</source>
        <translation>expected a string</translation>
    </message>
    <message>
        <source>%1个字节，超过%2个字节</source>
        <translation>%1 bytes, more than %2</translation>
    </message>
    <message>
        <source>含有设备编码 (GBK) 无法表示的字符</source>
        <translation>holds characters the device encoding (GBK) cannot represent</translation>
    </message>
    <message>
        <source>应为IPv4地址，如 192.168.1.10</source>
        <translation>expected an IPv4 address, e.g. 192.168.1.10</translation>
    </message>
    <message>
        <source>应为十六进制字节，如 &quot;01 0A FF&quot;</source>
        <translation>expected hexadecimal bytes, e.g. &quot;01 0A FF&quot;</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>无法查询参数！</source>
        <translation>Cannot read the parameters!</translation>
    </message>
    <message>
        <source>设置参数失败！</source>
        <translation>Writing the parameters failed!</translation>
    </message>
    <message>
        <source>设置参数完成！</source>
        <translation>Parameters written!</translation>
    </message>
    <message>
        <source>设置完成</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>连接PLC失败！</source>
        <translation>Cannot connect to the PLC!</translation>
    </message>
    <message>
        <source>无法读取用户程序的版本号！</source>
        <translation>Cannot read the user program version!</translation>
    </message>
    <message>
        <source>串口被占用</source>
        <translation>port in use</translation>
    </message>
    <message>
        <source>Velqo · RK20/RK60参数设置软件</source>
        <translation>Velqo · RK20/RK60 Configuration</translation>
    </message>
    <message>
        <source>已修改，尚未写入设备</source>
        <translation>Changed, not yet written to the device</translation>
    </message>
    <message>
        <source>页面 · 控件</source>
        <translation>Page · control</translation>
    </message>
    <message>
        <source> 控件</source>
        <translation> control</translation>
    </message>
    <message>
        <source>无法打开文件：%1（%2）</source>
        <translation>Cannot open the file: %1 (%2)</translation>
    </message>
    <message>
        <source>是一个文件夹</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>没有读取权限</source>
        <translation>no permission to read</translation>
    </message>
    <message>
        <source>文件夹不存在：%1</source>
        <translation>The folder does not exist: %1</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>有%1项修改尚未写入设备。</source>
        <translation>%1 change(s) not yet written to the device.</translation>
    </message>
    <message>
        <source>加载配置后各页面将重新读取设备，这些修改将被丢弃。是否继续？</source>
        <translation>Loading a profile reads every page from the device again and drops these changes. Continue?</translation>
    </message>
    <message>
        <source>已写入%1项，设备已保存。</source>
        <translation>%1 field(s) written, saved on the device.</translation>
    </message>
    <message>
        <source>已写入%1项，%2项设备未保存。</source>
        <translation>%1 field(s) written, %2 not saved on the device.</translation>
    </message>
    <message>
        <source>由站点号决定（站点号的低字节），修改站点号即可</source>
        <translation>Set by the station number (its low byte): change the station number</translation>
    </message>
    <message>
        <source>终端ID由设备提供，不可修改</source>
        <translation>The terminal ID comes from the device and cannot be changed</translation>
    </message>
    <message>
        <source>MAC地址由设备提供，不可修改</source>
        <translation>The MAC address comes from the device and cannot be changed</translation>
    </message>
    <message>
        <source>服务器模式下不用目标地址和端口；选择客户端协议后可编辑</source>
        <translation>A server mode uses no target address or port; pick a client protocol to edit them</translation>
    </message>
    <message>
        <source>通道关闭时不用目标地址和端口；选择其他工作模式后可编辑</source>
        <translation>A channel that is off uses no target address or port; pick another mode to edit them</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>勾选&quot;%1&quot;后可编辑</source>
        <translation>Tick &quot;%1&quot; to edit</translation>
    </message>
    <message>
        <source>点击&quot;%1&quot;后可修改</source>
        <translation>Press &quot;%1&quot; to change it</translation>
    </message>
    <message>
        <source>字节序号为十进制：行为十位，列为个位（如 01x 行 0x5 列为第15字节）</source>
        <translation>Byte numbers are decimal: the row gives the tens, the column the units (row 01x, column 0x5 is byte 15)</translation>
    </message>
    <message>
        <source>不使用澜序云</source>
        <translation>Do not use Lanxu Cloud</translation>
    </message>
    <message>
        <source>点击模拟量的&quot;查询&quot;读取设备的值，不可修改</source>
        <translation>Press &quot;Read&quot; under the analogue inputs to read the device&apos;s values; they cannot be changed</translation>
    </message>
    <message>
        <source>站点号取自通讯参数页，在通讯参数页修改</source>
        <translation>The station number comes from the Communication page; change it there</translation>
    </message>
    <message>
        <source>取消勾选&quot;%1&quot;后可修改</source>
        <translation>Untick &quot;%1&quot; to change it</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>周期（秒）</source>
        <translation>Period (s)</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>正在读取…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>已暂停，已存 %1 行</source>
        <translation>Paused, %1 rows kept</translation>
    </message>
    <message>
        <source>正在读取…，已存 %1 行</source>
        <translation>Reading…, %1 rows kept</translation>
    </message>
    <message>
        <source>最近读取 %1，已存 %2 行</source>
        <translation>Last read %1, %2 rows kept</translation>
    </message>
    <message>
        <source>%1 %2 下个周期再试（连续 %3 次），已存 %4 行</source>
        <translation>%1 %2 Trying again next period (%3 in a row), %4 rows kept</translation>
    </message>
    <message>
        <source>趋势-%1.csv</source>
        <translation>trend-%1.csv</translation>
    </message>
    <message>
        <source>导出趋势</source>
        <translation>Export trend</translation>
    </message>
    <message>
        <source>正在导出 %1 行…</source>
        <translation>Exporting %1 rows…</translation>
    </message>
    <message>
        <source>无法导出到 %1：%2</source>
        <translation>Cannot export to %1: %2</translation>
    </message>
    <message>
        <source>已导出 %1 行到 %2</source>
        <translation>Exported %1 rows to %2</translation>
    </message>
    <message>
        <source>文件有%1字节，超过%2 MiB的上限</source>
        <translation>the file has %1 bytes, over the limit of %2 MiB</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>%1个数字</source>
        <translation>%1 numbers</translation>
    </message>
    <message>
        <source>对象</source>
        <translation>an object</translation>
    </message>
    <message>
        <source>字符串中含有NUL字符</source>
        <translation>the string holds a NUL character</translation>
    </message>
    <message>
        <source>应为%1%2</source>
        <translation>expected %1%2</translation>
    </message>
    <message>
        <source>应为%1个数字，文件中为%2个</source>
        <translation>expected %1 numbers, the file has %2</translation>
    </message>
    <message>
        <source>文件是UTF-16编码，应为UTF-8</source>
        <translation>the file is UTF-16, expected UTF-8</translation>
    </message>
    <message>
        <source>键重复出现</source>
        <translation>a key appears twice</translation>
    </message>
    <message>
        <source>与文件中写同一处的 %1 不一致（写入后读回 %2）</source>
        <translation>disagrees with %1, written to the same place (read back after writing: %2)</translation>
    </message>
    <message>
        <source>数组</source>
        <translation>an array</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>a string</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>a number</translation>
    </message>
    <message>
        <source>布尔值</source>
        <translation>a boolean</translation>
    </message>
    <message>
        <source>，文件中为%1</source>
        <translation>, the file has %1</translation>
    </message>
    <message>
        <source>应为数字</source>
        <translation>expected a number</translation>
    </message>
    <message>
        <source>应为以下之一：%1，或 {&quot;code&quot;: 0..255}%2</source>
        <translation>expected one of: %1, or {&quot;code&quot;: 0..255}%2</translation>
    </message>
    <message>
        <source>应为以下之一：TCP、UDP</source>
        <translation>expected one of: TCP, UDP</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>通信串口已断开：%1</source>
        <translation>Serial port disconnected: %1</translation>
    </message>
    <message>
        <source>%1（已断开）</source>
        <translation>%1 (disconnected)</translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation>Traffic monitor</translation>
    </message>
    <message>
        <source>已连接到另一台设备（单片机：%1）。</source>
        <translation>Connected to another device (MCU: %1).</translation>
    </message>
    <message>
        <source>将重新读取参数。</source>
        <translation>The parameters will be read again.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>另一台设备</source>
        <translation>Another device</translation>
    </message>
    <message>
        <source>重新读取参数将丢失页面上尚未设置的值，是否重新读取？</source>
        <translation>Reading the parameters again drops the values not yet written on the pages. Read again?</translation>
    </message>
    <message>
        <source>显示：</source>
        <translation>Show:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>参数帧</source>
        <translation>Parameter frames</translation>
    </message>
    <message>
        <source>仅错误</source>
        <translation>Errors only</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>通信记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>共%1条记录</source>
        <translation>%1 records</translation>
    </message>
    <message>
        <source>，显示%1条</source>
        <translation>, %1 shown</translation>
    </message>
    <message>
        <source>，最早的%1条已丢弃（最多保留%2条）</source>
        <translation>, the oldest %1 dropped (at most %2 kept)</translation>
    </message>
    <message>
        <source>；已暂停，新记录%1条（继续后显示）</source>
        <translation>; paused, %1 new records (shown on resume)</translation>
    </message>
    <message>
        <source>已复制%1行</source>
        <translation>%1 lines copied</translation>
    </message>
    <message>
        <source>通信记录-%1.jsonl</source>
        <translation>traffic-%1.jsonl</translation>
    </message>
    <message>
        <source>导出通信记录</source>
        <translation>Export traffic log</translation>
    </message>
    <message>
        <source>正在导出%1条…</source>
        <translation>Exporting %1 records…</translation>
    </message>
    <message>
        <source>已导出%1条到 %2</source>
        <translation>Exported %1 records to %2</translation>
    </message>
    <message>
        <source>导出失败：%1（%2）</source>
        <translation>Export failed: %1 (%2)</translation>
    </message>
    <message>
        <source>正在连接设备……等待设备应答：（0123456789 次请求无应答）已停止连接，端口已关闭。正在尝试 …（/）已停止自动检测，已找到设备：单片机版本。请按确定连接。</source>
        <translation>Connecting to the device…Waiting for the device: (0123456789 requests unanswered)Stopped connecting, port closed.Trying … (/)Auto-detect stopped, device found: MCU version. Press OK to connect.</translation>
    </message>
    <message>
        <source>已停止自动检测，端口已关闭。</source>
        <translation>Auto-detect stopped, port closed.</translation>
    </message>
    <message>
        <source>正在尝试 %1 %2 …（%3/%4）</source>
        <translation>Trying %1 %2 … (%3/%4)</translation>
    </message>
    <message>
        <source>已找到设备：%1 %2，单片机版本 %3。请按确定连接。</source>
        <translation>Device found: %1 %2, MCU version %3. Press OK to connect.</translation>
    </message>
    <message>
        <source>自动检测失败：在全部 %1 种波特率和格式下设备均无应答。</source>
        <translation>Auto-detect failed: the device answered at none of the %1 baud rates and formats.</translation>
    </message>
    <message>
        <source>状态栏</source>
        <translation>Status bar</translation>
    </message>
    <message>
        <source>站号%1 单片机%2</source>
        <translation>Station %1 MCU %2</translation>
    </message>
    <message>
        <source>正在读取%1（%2/%3）</source>
        <translation>Reading %1 (%2/%3)</translation>
    </message>
    <message>
        <source>已自动备份到 %1</source>
        <translation>Backed up to %1</translation>
    </message>
    <message>
        <source>上次通信 %1 %2</source>
        <translation>Last exchange %1 %2</translation>
    </message>
    <message>
        <source>等待应答，%1</source>
        <translation>Waiting for a reply, %1</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>通信失败：%1，已发送%2次。详情请看“通信监视”</source>
        <translation>Exchange failed: %1, sent %2 times. See &quot;Traffic monitor&quot;</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>重发%1次 失败%2次</source>
        <translation>Resends: %1  Failures: %2</translation>
    </message>
    <message>
        <source>通信记录 (*.jsonl);;所有文件 (*)</source>
        <translation>Traffic logs (*.jsonl);;All files (*)</translation>
    </message>
    <message>
        <source>读线圈</source>
        <translation>Read coils</translation>
    </message>
    <message>
        <source>读离散输入</source>
        <translation>Read discrete inputs</translation>
    </message>
    <message>
        <source>读保持寄存器</source>
        <translation>Read holding registers</translation>
    </message>
    <message>
        <source>读输入寄存器</source>
        <translation>Read input registers</translation>
    </message>
    <message>
        <source>写单线圈</source>
        <translation>Write single coil</translation>
    </message>
    <message>
        <source>写单寄存器</source>
        <translation>Write single register</translation>
    </message>
    <message>
        <source>写多个线圈</source>
        <translation>Write multiple coils</translation>
    </message>
    <message>
        <source>写多个寄存器</source>
        <translation>Write multiple registers</translation>
    </message>
    <message>
        <source>功能码%1</source>
        <translation>Function %1</translation>
    </message>
    <message>
        <source>（不完整）</source>
        <translation>(incomplete)</translation>
    </message>
    <message>
        <source>站%1 %2</source>
        <translation>Station %1 %2</translation>
    </message>
    <message>
        <source> 异常码%1</source>
        <translation> exception %1</translation>
    </message>
    <message>
        <source> 地址%1</source>
        <translation> address %1</translation>
    </message>
    <message>
        <source> 数量%1</source>
        <translation> count %1</translation>
    </message>
    <message>
        <source> 字节数%1</source>
        <translation> bytes %1</translation>
    </message>
    <message>
        <source> 数据 </source>
        <translation> data </translation>
    </message>
    <message>
        <source> 通</source>
        <translation> on</translation>
    </message>
    <message>
        <source> 断</source>
        <translation> off</translation>
    </message>
    <message>
        <source> 值%1</source>
        <translation> value %1</translation>
    </message>
    <message>
        <source>写</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>读应答</source>
        <translation>Read reply</translation>
    </message>
    <message>
        <source>写应答</source>
        <translation>Write reply</translation>
    </message>
    <message>
        <source>命令%1</source>
        <translation>Command %1</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>事件</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>参数读</source>
        <translation>Parameter read</translation>
    </message>
    <message>
        <source>参数写</source>
        <translation>Parameter write</translation>
    </message>
    <message>
        <source>识别</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>识别查询</source>
        <translation>Identity request</translation>
    </message>
    <message>
        <source>识别应答 版本 %1</source>
        <translation>Identity reply version %1</translation>
    </message>
    <message>
        <source>（空）</source>
        <translation>(empty)</translation>
    </message>
    <message>
        <source>区%1 %2 偏移%3 长度%4</source>
        <translation>Area %1 %2 offset %3 length %4</translation>
    </message>
    <message>
        <source>参数帧不完整（%1字节）</source>
        <translation>Incomplete parameter frame (%1 bytes)</translation>
    </message>
    <message>
        <source>无法解读（%1字节）</source>
        <translation>Cannot decode (%1 bytes)</translation>
    </message>
    <message>
        <source>第%1次重发（共%2次）</source>
        <translation>Resend %1 (of %2)</translation>
    </message>
    <message>
        <source>第%1次重发</source>
        <translation>Resend %1</translation>
    </message>
    <message>
        <source>放弃（已发送%1次）</source>
        <translation>Gave up (sent %1 times)</translation>
    </message>
    <message>
        <source>事件%1</source>
        <translation>Event %1</translation>
    </message>
    <message>
        <source>正确</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>长度不足</source>
        <translation>Too short</translation>
    </message>
    <message>
        <source>长度过长</source>
        <translation>Too long</translation>
    </message>
    <message>
        <source>CRC错误</source>
        <translation>Bad CRC</translation>
    </message>
    <message>
        <source>帧头不符</source>
        <translation>Wrong header</translation>
    </message>
    <message>
        <source>站号不符</source>
        <translation>Wrong station</translation>
    </message>
    <message>
        <source>异常码 %1</source>
        <translation>Exception %1</translation>
    </message>
    <message>
        <source>间隔后到达</source>
        <translation>Arrived after the gap</translation>
    </message>
    <message>
        <source>无请求时收到</source>
        <translation>Received with no request</translation>
    </message>
    <message>
        <source>结果%1</source>
        <translation>Result %1</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>解读</source>
        <translation>Decoded</translation>
    </message>
    <message>
        <source>已断开：%1，请点击“重新连接”</source>
        <translation>Disconnected: %1. Press “Reconnect”</translation>
    </message>
    <message>
        <source>%1 已断开</source>
        <translation>%1 disconnected</translation>
    </message>
    <message>
        <source>通信失败：线路一直繁忙，未发送。详情请看“通信监视”</source>
        <translation>Exchange failed: line busy, nothing sent. See &quot;Traffic monitor&quot;</translation>
    </message>
    <message>
        <source>线路一直繁忙：%1秒内线路没有%2毫秒的空闲，收到%3字节（%4），请求未发送。</source>
        <translation>line busy: no %2 ms of quiet on the line in %1 s, %3 bytes received (%4); the request was not sent.</translation>
    </message>
    <message>
        <source>站号的低字节为0：Modbus地址0是广播地址，总线上每台从站都会执行，因此未写寄存器0x%1。</source>
        <translation>the station number&apos;s low byte is 0: Modbus address 0 is the broadcast address, which every slave on the bus carries out, so register 0x%1 was not written.</translation>
    </message>
    <message>
        <source>线路一直繁忙，未发送</source>
        <translation>line busy, not sent</translation>
    </message>
    <message>
        <source>未写0x2CDD：站号低字节为0，是广播地址</source>
        <translation>0x2CDD not written: the station&apos;s low byte is 0, the broadcast address</translation>
    </message>
    <message>
        <source>无请求时收到（%1批，共%2字节）</source>
        <translation>received with no request (%1 batches, %2 bytes in all)</translation>
    </message>
    <message>
        <source>导出诊断包…</source>
        <translation>Export diagnostics…</translation>
    </message>
    <message>
        <source>版本、系统、系统配置.ini、最近的备份、通信监视的记录和当前设置，存为一个zip文件；不会发送到任何地方</source>
        <translation>The version, the system, the settings file, the newest backup, the traffic monitor&apos;s records and the settings in use, in one zip file; nothing is sent anywhere</translation>
    </message>
    <message>
        <source>导出诊断包</source>
        <translation>Export diagnostics</translation>
    </message>
    <message>
        <source>已导出诊断包到 %1</source>
        <translation>Diagnostics saved to %1</translation>
    </message>
    <message>
        <source>导出诊断包失败：%1（%2）</source>
        <translation>Could not save the diagnostics to %1 (%2)</translation>
    </message>
    <message>
        <source>诊断包 (*.zip);;所有文件 (*)</source>
        <translation>Diagnostics (*.zip);;All files (*)</translation>
    </message>
    <message>
        <source>无法连接 %1：%2秒内无应答。</source>
        <translation>Cannot connect to %1: no answer within %2 s.</translation>
    </message>
    <message>
        <source>无法连接 %1：连接被拒绝。</source>
        <translation>Cannot connect to %1: the connection was refused.</translation>
    </message>
    <message>
        <source>无法连接 %1：%2</source>
        <translation>Cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>经原始TCP（tcp://）连接时，设备的线路设置由串口服务器决定，无法自动检测。请在服务器上设置，或改用 rfc2217:// 地址。</source>
        <translation>Over raw TCP (tcp://) the serial device server&apos;s settings decide the device&apos;s line: it cannot be detected. Set it on the server, or use an rfc2217:// address.</translation>
    </message>
    <message>
        <source>MODBUS地址将为0（广播地址），调试功能无法访问该设备。</source>
        <translation>The Modbus address will be 0 (the broadcast address): the debug functions cannot reach this device.</translation>
    </message>
    <message>
        <source>通信串口已断开：%1。请重新选择串口。</source>
        <translation>The serial port was disconnected: %1. Please select a port again.</translation>
    </message>
    <message>
        <source>代码 %1：</source>
        <translation>code %1:</translation>
    </message>
    <message>
        <source>溢出错误</source>
        <translation>overrun</translation>
    </message>
    <message>
        <source>奇偶校验错误</source>
        <translation>parity error</translation>
    </message>
    <message>
        <source>帧错误</source>
        <translation>framing error</translation>
    </message>
    <message>
        <source>中断信号</source>
        <translation>break</translation>
    </message>
    <message>
        <source>串口服务器报告：%1</source>
        <translation>reported by the serial server: %1</translation>
    </message>
    <message>
        <source>线路错误</source>
        <translation>line error</translation>
    </message>
    <message>
        <source>设备的单片机版本为“%1”，不是可接受的型号（%2）之一。可接受的型号在 %3 中设置。</source>
        <translation>The device&apos;s MCU version is &quot;%1&quot;, not one of the accepted codes (%2). The accepted codes are set in %3.</translation>
    </message>
    <message>
        <source>没有使用该串口的权限。</source>
        <translation>No permission to use the port.</translation>
    </message>
    <message>
        <source>没有使用该串口的权限：%1 组的用户才能打开它。执行 sudo usermod -aG %1 $USER 加入该组，然后注销并重新登录。</source>
        <translation>No permission to use the port: members of the group %1 may open it. Run sudo usermod -aG %1 $USER to join the group, then log out and in again.</translation>
    </message>
    <message>
        <source>第%1个字符是控制字符 U+%2，文本中不允许</source>
        <translation>character %1 is the control character U+%2, which a text may not hold</translation>
    </message>
    <message>
        <source>设备的串口%1（本软件正在%2上使用的通信口）将从 %3 改为 %4。</source>
        <translation>The device&apos;s serial port %1 (the one this program talks to on %2) goes from %3 to %4.</translation>
    </message>
    <message>
        <source>这些设置将最后写入；写入后本软件先在原设置、再在新设置上查找设备，并跟随设备。是否写入？</source>
        <translation>These settings are written last; then this program looks for the device on the old settings, then on the new ones, and follows it. Write?</translation>
    </message>
    <message>
        <source>设备仍在原设置 %1 上应答（%2）。</source>
        <translation>The device still answers at its old settings %1 (%2).</translation>
    </message>
    <message>
        <source>设备现在在 %1 上应答，本软件已跟随到该设置（%2）。</source>
        <translation>The device now answers at %1; this program has followed it there (%2).</translation>
    </message>
    <message>
        <source>在 %1 上都没有找到设备。请按“重新连接”，用“自动检测”查找设备。</source>
        <translation>The device was found at none of %1. Press “Reconnect” and use “Auto-detect” to find it.</translation>
    </message>
    <message>
        <source>广播地址，调试功能无法访问</source>
        <translation>broadcast: Debug cannot reach it</translation>
    </message>
    <message>
        <source>原始TCP：设备的线路由串口服务器设置，波特率和格式只用于计算等待时间。</source>
        <translation>Raw TCP: the serial device server sets the device&apos;s line; the baud rate and format only time the waits.</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>只显示含此文字的记录</source>
        <translation>Only the records holding this text</translation>
    </message>
    <message>
        <source>全部复制</source>
        <translation>Copy all</translation>
    </message>
    <message>
        <source>显示的每条记录复制为文本，带列标题，每行一条</source>
        <translation>Copies every record shown as text, one a line, after the column titles</translation>
    </message>
    <message>
        <source>快捷键：%1</source>
        <translation>Shortcut: %1</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>个线圈</source>
        <translation> coils</translation>
    </message>
    <message>
        <source>个寄存器</source>
        <translation> registers</translation>
    </message>
    <message>
        <source>地址：应为0～65535（十进制或0x开头的十六进制），而不是“%1”</source>
        <translation>Address: 0..65535 (decimal or hex starting with 0x), not “%1”</translation>
    </message>
    <message>
        <source>数量：应为1～%1（协议一次最多读%1%2），而不是“%3”</source>
        <translation>Count: 1..%1 (the protocol reads at most %1%2 at a time), not “%3”</translation>
    </message>
    <message>
        <source>写入值：每个线圈应为1或0，而不是%1</source>
        <translation>Values: each coil 1 or 0, not %1</translation>
    </message>
    <message>
        <source>写入值：每个寄存器应为0～65535，而不是%1</source>
        <translation>Values: each register 0..65535, not %1</translation>
    </message>
    <message>
        <source>写入值：至少需要一个值</source>
        <translation>Values: at least one value is needed</translation>
    </message>
    <message>
        <source>写入值：协议一次最多写%1%2，而这里有%3个</source>
        <translation>Values: the protocol writes at most %1%2 at a time, %3 given</translation>
    </message>
    <message>
        <source>地址%1起的%2%3超过了最后一个地址65535</source>
        <translation>%2%3 from address %1 pass the last address 65535</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>Illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>Illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>Illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>Server device failure</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>Server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>Memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>Gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>Gateway target device failed to respond</translation>
    </message>
    <message>
        <source>写入的数量即写入值的个数</source>
        <translation>A write&apos;s count is the number of its values</translation>
    </message>
    <message>
        <source>选择写功能码（05、06、0F、10）后可填写</source>
        <translation>Editable with a write function (05, 06, 0F, 10)</translation>
    </message>
    <message>
        <source>1（通）或 0（断）</source>
        <translation>1 (on) or 0 (off)</translation>
    </message>
    <message>
        <source>每个线圈 1 或 0，以空格分隔</source>
        <translation>each coil 1 or 0, separated by spaces</translation>
    </message>
    <message>
        <source>0～65535</source>
        <translation>0..65535</translation>
    </message>
    <message>
        <source>每个寄存器 0～65535，以空格分隔</source>
        <translation>each register 0..65535, separated by spaces</translation>
    </message>
    <message>
        <source>1～%1</source>
        <translation>1..%1</translation>
    </message>
    <message>
        <source>Modbus请求未发送：</source>
        <translation>The Modbus request was not sent:</translation>
    </message>
    <message>
        <source>Modbus请求无应答！</source>
        <translation>No answer to the Modbus request!</translation>
    </message>
    <message>
        <source>设备拒绝了Modbus请求：异常码 %1 %2</source>
        <translation>The device refused the Modbus request: exception code %1 %2</translation>
    </message>
    <message>
        <source>Δt（毫秒）</source>
        <translation>Δt (ms)</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>关闭串口，页面保留所显示的值；点击&quot;连接设备&quot;再连接</source>
        <translation>Closes the port; the pages keep what they show. Connect device connects again</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Connect device</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>已断开：%1，点击“连接设备”再连接</source>
        <translation>Disconnected: %1. Connect device connects again</translation>
    </message>
    <message>
        <source>%1（离线编辑）</source>
        <translation>%1 (offline editing)</translation>
    </message>
    <message>
        <source>配置文件 %1 不能使用，页面为空：
%2</source>
        <translation>The profile %1 cannot be used; the pages are empty:
%2</translation>
    </message>
    <message>
        <source>设备的型号（单片机：%1）与离线编辑的型号（%2）不同，不能写入；页面保持不变。</source>
        <translation>The device&apos;s model (MCU: %1) is not the model edited offline (%2): nothing is written, the pages stay as they are.</translation>
    </message>
    <message>
        <source>离线编辑：没有连接设备，点击“连接设备”连接后可用</source>
        <translation>Offline editing: no device; available after Connect device</translation>
    </message>
    <message>
        <source>离线编辑：没有连接设备，点击“连接设备”连接并写入</source>
        <translation>Offline editing: no device; Connect device connects and writes</translation>
    </message>
    <message>
        <source>离线</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>页面的值不能组成配置。</source>
        <translation>The values the pages show make no profile.</translation>
    </message>
    <message>
        <source>网络通道1 目标IP/域名</source>
        <translation>Network channel 1 Target IP/domain</translation>
    </message>
    <message>
        <source>没有那个文件或目录</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>权限不够</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>不允许的操作</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>设备或资源忙</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>是一个目录</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>不是目录</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>设备上没有空间</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>只读文件系统</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>符号链接的层数过多</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>文件名过长</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>输入/输出错误</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>没有那个设备或地址</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>没有那个设备</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>打开的文件过多</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>断开的管道</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>资源暂时不可用</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>无效的参数</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>文本文件忙</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>拒绝连接</source>
        <translation>Connection refused</translation>
    </message>
    <message>
        <source>连接超时</source>
        <translation>Connection timed out</translation>
    </message>
    <message>
        <source>系统错误 %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>--port 需要串口名或路径</source>
        <translation>--port needs a port name or path</translation>
    </message>
    <message>
        <source>--net-latency 需要 0..%1 的毫秒数，而不是“%2”</source>
        <translation>--net-latency needs milliseconds 0..%1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>无效的串口设置“%1”（应如 9600,E,8,1）</source>
        <translation>invalid line settings &apos;%1&apos; (expected e.g. 9600,E,8,1)</translation>
    </message>
    <message>
        <source>--timeout 需要秒数 1..%1</source>
        <translation>--timeout needs a number of seconds, 1..%1</translation>
    </message>
    <message>
        <source>--deadline 需要秒数 1..%1，而不是“%2”</source>
        <translation>--deadline needs a number of seconds, 1..%1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--station 0 是广播地址，没有设备应答：请给出 1..%1</source>
        <translation>--station 0 is the broadcast address, which no device answers: give 1..%1</translation>
    </message>
    <message>
        <source>--station 需要 Modbus 站号 1..%1，而不是“%2”</source>
        <translation>--station needs a Modbus station 1..%1, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--set 需要 now 或一个存在的时间 YYYY-MM-DDTHH:MM:SS，年份 %1..%2，而不是“%3”</source>
        <translation>--set needs now or a time YYYY-MM-DDTHH:MM:SS that exists, the year %1..%2, not &apos;%3&apos;</translation>
    </message>
    <message>
        <source>--units 需要一个 CSV 文件</source>
        <translation>--units needs a CSV file</translation>
    </message>
    <message>
        <source>--report 需要一个要写入的 CSV 文件</source>
        <translation>--report needs a CSV file to write</translation>
    </message>
    <message>
        <source>--trace 需要一个要写入的文件，或 - 表示标准错误</source>
        <translation>--trace needs a file to write, or - for stderr</translation>
    </message>
    <message>
        <source>AREA 必须是 1、2 或 3，而不是“%1”</source>
        <translation>AREA must be 1, 2 or 3, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>OFFSET 必须是 0..65535（十进制或 0x 十六进制），而不是“%1”</source>
        <translation>OFFSET must be 0..65535 (decimal or 0x-hex), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>LENGTH 必须是 1..%1（十进制或 0x 十六进制），而不是“%2”</source>
        <translation>LENGTH must be 1..%1 (decimal or 0x-hex), not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>HEX 必须是偶数个十六进制数字，而不是“%1”</source>
        <translation>HEX must be an even number of hex digits, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>HEX 超过 %1 字节</source>
        <translation>HEX is longer than %1 bytes</translation>
    </message>
    <message>
        <source>OFFSET 加长度超出 64 KiB 区的末尾</source>
        <translation>OFFSET plus length passes the end of the 64 KiB area</translation>
    </message>
    <message>
        <source>K 必须是继电器编号 0..%1（DO0..DO%1），而不是“%2”</source>
        <translation>K must be a relay number 0..%1 (DO0..DO%1), not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>继电器 %1 需要 on 或 off，而不是“%2”</source>
        <translation>relay %1 needs on or off, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>位</source>
        <translation>bits</translation>
    </message>
    <message>
        <source>modbus 需要 FC ADDRESS，然后是 COUNT（FC 1..4）、on|off（5）、VALUE（6）、BIT...（15）或 VALUE...（16）</source>
        <translation>modbus needs FC ADDRESS and then COUNT (FC 1..4), on|off (5), VALUE (6), BIT... (15) or VALUE... (16)</translation>
    </message>
    <message>
        <source>FC 必须是 1、2、3、4、5、6、15 或 16（十进制或 0x 十六进制），而不是“%1”</source>
        <translation>FC must be 1, 2, 3, 4, 5, 6, 15 or 16 (decimal or 0x-hex), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>ADDRESS 必须是 0..65535（十进制或 0x 十六进制），而不是“%1”</source>
        <translation>ADDRESS must be 0..65535 (decimal or 0x-hex), not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>modbus %1 需要 ADDRESS COUNT，一个数</source>
        <translation>modbus %1 needs ADDRESS COUNT, one number</translation>
    </message>
    <message>
        <source>COUNT 必须是 1..%1（十进制或 0x 十六进制），而不是“%2”</source>
        <translation>COUNT must be 1..%1 (decimal or 0x-hex), not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>COUNT %1 超过协议每次读取 %2 %3 的上限（功能码 %4）</source>
        <translation>COUNT %1 passes the protocol&apos;s limit of %2 %3 a read (function %4)</translation>
    </message>
    <message>
        <source>modbus 5 需要 ADDRESS on|off，而不是“%1”</source>
        <translation>modbus 5 needs ADDRESS on|off, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>modbus 6 需要 ADDRESS VALUE，一个 0..65535 的值（多个值用功能码 16）</source>
        <translation>modbus 6 needs ADDRESS VALUE, one value 0..65535 (for more, function 16)</translation>
    </message>
    <message>
        <source>%1 个值超过协议每次写入 %2 %3 的上限（功能码 %4）</source>
        <translation>%1 values pass the protocol&apos;s limit of %2 %3 a write (function %4)</translation>
    </message>
    <message>
        <source>每个 BIT 必须是 0 或 1，而不是 %1</source>
        <translation>each BIT must be 0 or 1, not %1</translation>
    </message>
    <message>
        <source>每个 VALUE 必须是 0..65535（十进制或 0x 十六进制），而不是 %1</source>
        <translation>each VALUE must be 0..65535 (decimal or 0x-hex), not %1</translation>
    </message>
    <message>
        <source>ADDRESS %1 加 %2 %3 超出最后的地址 65535</source>
        <translation>ADDRESS %1 and %2 %3 pass the last address 65535</translation>
    </message>
    <message>
        <source>未知选项“%1”</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 给出了两次</source>
        <translation>%1 is given twice</translation>
    </message>
    <message>
        <source>%1 不带值</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>%1 需要一个值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>没有给出命令</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>未知命令“%1”</source>
        <translation>unknown command &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 不适用于 %2</source>
        <translation>%1 does not apply to %2</translation>
    </message>
    <message>
        <source>%1 不带操作数</source>
        <translation>%1 takes no operands</translation>
    </message>
    <message>
        <source>%1 需要 %2</source>
        <translation>%1 needs %2</translation>
    </message>
    <message>
        <source>provision 需要 --units CSV</source>
        <translation>provision needs --units CSV</translation>
    </message>
    <message>
        <source>必须给出 --port</source>
        <translation>--port is required</translation>
    </message>
    <message>
        <source>向寄存器 0x2CDD 的 Modbus 写入</source>
        <translation>the Modbus write to register 0x2CDD</translation>
    </message>
    <message>
        <source>身份查询（单片机版本）</source>
        <translation>the identity query (MCU version)</translation>
    </message>
    <message>
        <source>%1被拒绝%2</source>
        <translation>%1 refused%2</translation>
    </message>
    <message>
        <source>%1无应答</source>
        <translation>no answer to %1</translation>
    </message>
    <message>
        <source>；%1被拒绝%2</source>
        <translation>; %1 refused%2</translation>
    </message>
    <message>
        <source>设备未在 %1 秒内完成识别（%2）</source>
        <translation>the device did not complete identification within %1 s (%2)</translation>
    </message>
    <message>
        <source>站点号：%1</source>
        <translation>station: %1</translation>
    </message>
    <message>
        <source>单片机版本：%1</source>
        <translation>mcu: %1</translation>
    </message>
    <message>
        <source>用户程序版本：%1</source>
        <translation>user program: %1</translation>
    </message>
    <message>
        <source>设置文件</source>
        <translation>the settings file</translation>
    </message>
    <message>
        <source>上次的跟踪文件</source>
        <translation>the last trace</translation>
    </message>
    <message>
        <source>velqo-cli: 无法写入 %1：%2</source>
        <translation>velqo-cli: cannot write %1: %2</translation>
    </message>
    <message>
        <source>诊断包：%1（%2 字节）</source>
        <translation>bundle: %1 (%2 bytes)</translation>
    </message>
    <message>
        <source>  %1（%2 字节）</source>
        <translation>  %1 (%2 bytes)</translation>
    </message>
    <message>
        <source>已尝试 %2 种串口设置中的 %1 种（波特率 %3，格式 %4），%5 秒</source>
        <translation>%1 of %2 line settings tried (baud rates %3, formats %4), %5 s</translation>
    </message>
    <message>
        <source>；串口不接受 %1</source>
        <translation>; the port refused %1</translation>
    </message>
    <message>
        <source>velqo-cli: detect 无法经原始 TCP（%1）设置线路：由服务器的串口设置决定；请在服务器上设置，或使用 rfc2217://</source>
        <translation>velqo-cli: detect cannot set the line over raw TCP (%1): the server&apos;s line settings decide; set them there, or use rfc2217://</translation>
    </message>
    <message>
        <source>velqo-cli: 无法打开 %1：%2</source>
        <translation>velqo-cli: cannot open %1: %2</translation>
    </message>
    <message>
        <source>velqo-cli: %1 上没有设备应答：%2</source>
        <translation>velqo-cli: no device answered on %1: %2</translation>
    </message>
    <message>
        <source>串口设置：%1</source>
        <translation>line: %1</translation>
    </message>
    <message>
        <source>velqo-cli: 设备报告的站点号为 0，即广播地址；请给出 --station N</source>
        <translation>velqo-cli: the device reports station 0, the broadcast address; give --station N</translation>
    </message>
    <message>
        <source>velqo-cli: 设备时钟没有有效时间（%1）：寄存器 0x%2..0x%3 的值为 %4</source>
        <translation>velqo-cli: the device clock holds no valid time (%1): registers 0x%2..0x%3 hold %4</translation>
    </message>
    <message>
        <source>velqo-cli: 电脑时钟（%1）超出设备的年份范围 2000..2255</source>
        <translation>velqo-cli: the PC clock (%1) is outside the device&apos;s years 2000..2255</translation>
    </message>
    <message>
        <source>velqo-cli: 无法读取 %1：%2</source>
        <translation>velqo-cli: cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1：设备 %2，文件 %3</source>
        <translation>%1: device %2, file %3</translation>
    </message>
    <message>
        <source>将写入 %1</source>
        <translation>would write %1</translation>
    </message>
    <message>
        <source>无需写入：设备已保存该配置</source>
        <translation>nothing to write: the device holds the profile</translation>
    </message>
    <message>
        <source>未校验通过 %1：设备 %2，文件 %3</source>
        <translation>NOT verified %1: device %2, file %3</translation>
    </message>
    <message>
        <source>已校验 %2 项中的 %1 项</source>
        <translation>verified %1 of %2 fields</translation>
    </message>
    <message>
        <source>%1（区%2，偏移0x%3，%4 字节）</source>
        <translation>%1 (area %2, offset 0x%3, %4 bytes)</translation>
    </message>
    <message>
        <source>警告：%2 以 %3 连接的设备串口%1将改为 %4：最后写入，然后 velqo-cli 跟随设备到 %4</source>
        <translation>warning: the device&apos;s port %1, which %2 talks to at %3, gets %4: written last, then velqo-cli follows the device to %4</translation>
    </message>
    <message>
        <source>未打开</source>
        <translation>not opened</translation>
    </message>
    <message>
        <source>设备在 %1 上都没有应答（%2 轮）</source>
        <translation>the device answered on none of %1 (%2 rounds)</translation>
    </message>
    <message>
        <source>无法以 %1 重新打开串口：%2</source>
        <translation>cannot open the port again at %1: %2</translation>
    </message>
    <message>
        <source>设备在 %1 上应答，但未在 %2 秒内完成识别</source>
        <translation>the device answered at %1 but was not identified there within %2 s</translation>
    </message>
    <message>
        <source>警告：站点号 %1 的 Modbus 地址为 0，即广播地址：调试功能和 velqo-cli 的 Modbus 命令无法访问该设备（设备接受此站点号）</source>
        <translation>warning: station %1 gives the Modbus address 0, the broadcast address: the debug functions and velqo-cli&apos;s Modbus commands cannot reach the device there (the device takes the number)</translation>
    </message>
    <message>
        <source>已写入：  </source>
        <translation>written:    </translation>
    </message>
    <message>
        <source>未写入：  </source>
        <translation>not written:</translation>
    </message>
    <message>
        <source>  未写入任何内容</source>
        <translation>  nothing was written</translation>
    </message>
    <message>
        <source>  已写入的字段：%1</source>
        <translation>  fields written: %1</translation>
    </message>
    <message>
        <source>  备份：%1（apply 此文件即可撤销）</source>
        <translation>  backup: %1 (apply it to undo)</translation>
    </message>
    <message>
        <source>修改 %1：%2 -&gt; %3</source>
        <translation>change %1: %2 -&gt; %3</translation>
    </message>
    <message>
        <source>正在连接设备：先用 %1，再用 %2</source>
        <translation>reaching the device: at %1 first, then at %2</translation>
    </message>
    <message>
        <source>设备现在在 %2 上以 %1 应答</source>
        <translation>device now at %1 on %2</translation>
    </message>
    <message>
        <source>备份：%1</source>
        <translation>backup: %1</translation>
    </message>
    <message>
        <source>已写入 %1</source>
        <translation>wrote %1</translation>
    </message>
    <message>
        <source>正在读回校验</source>
        <translation>reading back to verify</translation>
    </message>
    <message>
        <source>velqo-cli: 改变串口设置后：%1</source>
        <translation>velqo-cli: after moving the line: %1</translation>
    </message>
    <message>
        <source>velqo-cli: 无法写入输出：%1</source>
        <translation>velqo-cli: cannot write the output: %1</translation>
    </message>
    <message>
        <source>velqo-cli: --lang 取 en 或 zh，而不是“%1”</source>
        <translation>velqo-cli: --lang takes en or zh, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>请看“velqo-cli --help”。</source>
        <translation>Try &apos;velqo-cli --help&apos;.</translation>
    </message>
    <message>
        <source>velqo-cli: --trace：无法写入 %1：%2</source>
        <translation>velqo-cli: --trace: cannot write %1: %2</translation>
    </message>
    <message>
        <source>是字符设备（终端、串口），不是普通文件</source>
        <translation>a character device (a terminal, a serial port), not a regular file</translation>
    </message>
    <message>
        <source>是命名管道（FIFO），不是普通文件</source>
        <translation>a named pipe (FIFO), not a regular file</translation>
    </message>
    <message>
        <source>是文件夹，不是普通文件</source>
        <translation>a folder, not a regular file</translation>
    </message>
    <message>
        <source>%1 %2 与 %3 %4 是同一个文件，本次运行%5该文件</source>
        <translation>%1 %2 is the same file as %3 %4, which the run %5</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>reads</translation>
    </message>
    <message>
        <source>也写入</source>
        <translation>also writes</translation>
    </message>
    <message>
        <source>正在识别</source>
        <translation>identifying</translation>
    </message>
    <message>
        <source>无法打开 %1：%2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1，站点号 %2：正在读取</source>
        <translation>%1, station %2: reading</translation>
    </message>
    <message>
        <source>未校验通过：%1</source>
        <translation>not verified: %1</translation>
    </message>
    <message>
        <source>改变串口设置后：%1</source>
        <translation>after moving the line: %1</translation>
    </message>
    <message>
        <source>要修改 %1 项，要写入 %2 段</source>
        <translation>%1 fields to change, %2 ranges to write</translation>
    </message>
    <message>
        <source>设备现在以 %1 应答</source>
        <translation>device now at %1</translation>
    </message>
    <message>
        <source>正在校验</source>
        <translation>verifying</translation>
    </message>
    <message>
        <source>已中断</source>
        <translation>interrupted</translation>
    </message>
    <message>
        <source>；已写入：%1</source>
        <translation>; written: %1</translation>
    </message>
    <message>
        <source>；未写入：%1</source>
        <translation>; not written: %1</translation>
    </message>
    <message>
        <source>；未写入任何内容</source>
        <translation>; nothing written</translation>
    </message>
    <message>
        <source>完成，修改了 %1 项</source>
        <translation>done, %1 fields changed</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>FAILED: %1</translation>
    </message>
    <message>
        <source>%1（%2 秒）</source>
        <translation>%1 (%2 s)</translation>
    </message>
    <message>
        <source>无法读取 %1：%2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1：%2%3（站点号 %4，%5，修改了 %6 项，%7 秒）</source>
        <translation>%1: %2%3 (station %4, %5, %6 fields changed, %7 s)</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>：%1</source>
        <translation>: %1</translation>
    </message>
    <message>
        <source>，现在以 %1 应答</source>
        <translation>, now at %1</translation>
    </message>
    <message>
        <source>%2 台设备中 %1 台配置完成</source>
        <translation>%1 of %2 units provisioned</translation>
    </message>
    <message>
        <source>第%1行：串口 %2 就是第%3行的串口（%4）</source>
        <translation>line %1: port %2 is the port of line %3 (%4)</translation>
    </message>
    <message>
        <source>%1 第%2行（设备 %3）：%4</source>
        <translation>%1 line %2 (unit %3): %4</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>velqo-cli: 已停止：本次运行的 %1 秒期限已过（--deadline）</source>
        <translation>velqo-cli: stopped: the run&apos;s deadline of %1 s passed (--deadline)</translation>
    </message>
    <message>
        <source>velqo-cli: 已中断</source>
        <translation>velqo-cli: interrupted</translation>
    </message>
    <message>
        <source>velqo-cli: 无法写入跟踪文件 %1：%2</source>
        <translation>velqo-cli: cannot write the trace %1: %2</translation>
    </message>
    <message>
        <source>设备清单文件是 UTF-16 编码；应为 UTF-8</source>
        <translation>the units file is UTF-16; UTF-8 is expected</translation>
    </message>
    <message>
        <source>第%1行：引号未闭合</source>
        <translation>line %1: a quote is opened and never closed</translation>
    </message>
    <message>
        <source>设备清单文件为空</source>
        <translation>the units file is empty</translation>
    </message>
    <message>
        <source>列 %1 出现了两次</source>
        <translation>column %1 appears twice</translation>
    </message>
    <message>
        <source>列 %1：不是配置字段</source>
        <translation>column %1: not a profile field</translation>
    </message>
    <message>
        <source>表头没有“port”列</source>
        <translation>the header has no column &quot;port&quot;</translation>
    </message>
    <message>
        <source>第%1行：%2 个单元格，表头有 %3 个</source>
        <translation>line %1: %2 cells, the header has %3</translation>
    </message>
    <message>
        <source>第%1行，列 %2：单元格含有 NUL 字符</source>
        <translation>line %1, column %2: the cell holds a NUL character</translation>
    </message>
    <message>
        <source>第%1行：没有串口</source>
        <translation>line %1: no port</translation>
    </message>
    <message>
        <source>第%1行：“port”列：%2</source>
        <translation>line %1: column &quot;port&quot;: %2</translation>
    </message>
    <message>
        <source>第%1行：串口 %2 出现了两次</source>
        <translation>line %1: port %2 is named twice</translation>
    </message>
    <message>
        <source>设备清单文件没有列出任何设备</source>
        <translation>the units file names no unit</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>registers</translation>
    </message>
    <message>
        <source>无</source>
        <comment>an empty list</comment>
        <translation>none</translation>
    </message>
    <message>
        <source>用法：velqo-cli 命令 [操作数] [选项]   （选项可在命令之前或之后）

参数块，经设备自己的帧：
  read AREA OFFSET LENGTH      以十六进制打印 AREA 中从 OFFSET 起的 LENGTH 个字节
  write AREA OFFSET HEX        写入这些字节；打印“设置参数完成！”
  identify                     握手：站点号、单片机版本和用户程序版本
  dump                         每页的字段，每行一个“路径: 值”；加 --json 时
                               输出配置文件本身，可直接用于 diff 和 apply
  diff FILE                    列出配置文件中设备未保存的字段，按点分路径，
                               并给出两边的值
  apply FILE [--dry-run] [--no-verify]
                               备份设备，只写入含有修改的区段，读回并校验
                               每个字段
  provision TEMPLATE.json --units CSV [--report CSV]   （报告列：port、station、
                               mcu、result（succeeded|failed）、error、fields_changed、
                               seconds、backup）
                               把模板应用到 CSV 列出的每台设备（CSV 给出串口；
                               不用 --port）：每台设备都经识别、按模板的型号
                               检查、备份、写入和校验，同时进行
实时输入输出，经 Modbus RTU：
  relay K on|off               切换继电器 DOK（K 0..%1），然后打印 DO0..DO%1
  inputs                       打印开关量输入 DI0..DI%2
  analog                       打印模拟量输入 AI0..AI%3（“%4”）
  clock [--set now|YYYY-MM-DDTHH:MM:SS]
                               设置设备时钟（now：电脑的本地时间），
                               然后打印设备时钟
  modbus FC ADDRESS COUNT      任意读取：FC 1 线圈、2 离散输入（COUNT 1..%19），
                               3 保持寄存器、4 输入寄存器（COUNT 1..%20）
  modbus 5 ADDRESS on|off      写一个线圈
  modbus 6 ADDRESS VALUE       写一个寄存器
  modbus 15 ADDRESS BIT...     写多个线圈（每个 0 或 1，最多 %21 个）
  modbus 16 ADDRESS VALUE...   写多个寄存器（最多 %22 个）
                               每个地址打印一行：地址、其值的十进制和十六进制
                               （写入时为发送的值）；被拒绝时给出异常码
串口设置：
  detect                       查找串口的设置：以串口对话框的每种波特率和格式
                               发送身份查询，常用的在前（最多 %5 次，约 %6 秒），
                               应答经读取站点号确认；按 --line 的写法打印
                               串口设置和单片机版本（不用 --line）
诊断：
  bundle FILE.zip              为开发人员写一个 zip：版本和系统、
                               “%24”、最新的备份、上次的 --trace
                               文件和所用的设置，附 README 说明每个文件
                               （不用 --port；不向任何地方发送）

选项：
  --port PATH       串口：含斜杠时为从当前文件夹起的路径
                    （s1/tty、/dev/pts/3），否则为设备名（ttyUSB0 即
                    /dev/ttyUSB0；Windows 上为 COM3）；或串口服务器：
                    tcp://HOST:PORT（原始：由服务器的串口设置决定，--line
                    只给出远端线路的速率用于计时）或
                    rfc2217://HOST:PORT（--line 设置远端线路）
  --line SETTINGS   波特率,校验,数据位,停止位；校验为 N、O、E 或 M
                    （默认 %7）
  --json            标准输出恰好是一个 JSON 文档，{&quot;ok&quot;: true, ...} 或
                    {&quot;ok&quot;: false, &quot;exit&quot;: N, &quot;error&quot;: TEXT}；消息写到标准错误
  --timeout SECONDS 识别在这么长时间后放弃（identify、dump、diff、
                    apply：默认 %8；provision：每台设备默认 %9）
  --deadline SECONDS 整个运行到此时结束，无论线路如何，如同被中断
                    （退出码 6；默认 %23）
  --station N       Modbus 命令：直接访问站号 N（1..%10），不握手；
                    不给出时为设备报告的站号
  --trace FILE      发送的每一帧、每个应答及其判定，以及无应答、
                    重发和放弃，以 JSON Lines 写入 FILE（- 表示标准错误）；
                    provision 加上每台设备的“port”
  AREA              1、2 或 3
  OFFSET, LENGTH    十进制或 0x 十六进制；LENGTH 1..%11
  HEX               十六进制的数据字节，可带或不带空格（一个参数）
  --lang en|zh      运行时打印的每一行所用的语言（默认：英文区域设置或
                    C 区域设置为英文，其他为中文）；--json 的键、
                    配置文件和备份在两种语言下相同
  --help, -h        打印本说明并退出
  --version         打印版本并退出

  --net-latency MS  经 tcp:// 和 rfc2217:// 时，请求及其应答在网络上可用的
                    时间，加在它们在线路上的时间之上
                    （默认 100，0..60000）
  --spec-timing     本工具的固定计时：启动后 %12 ms 第一次发送，每 %13 ms
                    轮询一次，每个握手步骤 %14 ms（用于需要它们的设备；
                    默认应答一完整即被接受）

每次通信都遵守本工具的规则：请求在上一个应答后至少 %15 ms 发出，
请求离开串口后 %16 ms 内没有正确应答则重发；读取或 Modbus 请求最多
发送 %17 次，写入最多 %18 次。
没有命令读取标准输入。

备份：apply 和 provision 在第一次写入前把设备的配置保存到
$XDG_DATA_HOME/velqo/backups（默认 ~/.local/share/velqo/backups），每台
设备每次一个文件；apply 该文件即可撤销。

退出码：
  0  完成（diff：设备与配置文件相同）
  1  diff：有差异；apply：有字段读回校验未通过；
     provision：至少一台设备失败
  2  参数错误、配置文件或 CSV 有误（未发送任何内容），或配置文件
     不适合该设备（未写入任何内容）
  3  无法打开串口（不存在，或被占用：“串口被占用”）
  4  使用中串口出错
  5  设备无应答、拒绝了请求（Modbus 异常）或识别失败
  6  被中断（SIGINT、SIGTERM、--deadline）：在两次通信之间停止；
     指明已写入、未写入的内容和备份
  7  无法写入标准输出、报告或跟踪文件
</source>
        <translation>Usage: velqo-cli COMMAND [OPERANDS] [OPTIONS]   (options before or after the command)

Parameter blocks, over the device&apos;s own frames:
  read AREA OFFSET LENGTH      print LENGTH bytes of AREA from OFFSET, in hex
  write AREA OFFSET HEX        write the bytes; prints &quot;Parameters written!&quot;
  identify                     the handshake: station, MCU and user-program versions
  dump                         every page&apos;s fields, one &quot;path: value&quot; a line; with
                               --json the profile itself, ready for diff and apply
  diff FILE                    list the fields of the profile the device does not
                               hold, by dotted path with both values
  apply FILE [--dry-run] [--no-verify]
                               back up the device, write only the ranges that
                               hold a change, read back and verify every field
  provision TEMPLATE.json --units CSV [--report CSV]   (report columns: port, station,
                               mcu, result (succeeded|failed), error, fields_changed,
                               seconds, backup)
                               apply a template to every unit the CSV lists (the CSV
                               names the ports; no --port): each unit is
                               identified, checked against the template&apos;s model,
                               backed up, written and verified, all at once
Live I/O, over Modbus RTU:
  relay K on|off               switch relay DOK (K 0..%1), then print DO0..DO%1
  inputs                       print the digital inputs DI0..DI%2
  analog                       print the analogue inputs AI0..AI%3 (&quot;%4&quot;)
  clock [--set now|YYYY-MM-DDTHH:MM:SS]
                               set the device clock (now: the PC&apos;s local time),
                               then print the device clock
  modbus FC ADDRESS COUNT      any read: FC 1 coils, 2 discrete inputs (COUNT 1..%19),
                               3 holding, 4 input registers (COUNT 1..%20)
  modbus 5 ADDRESS on|off      write one coil
  modbus 6 ADDRESS VALUE       write one register
  modbus 15 ADDRESS BIT...     write coils (0 or 1 each, at most %21)
  modbus 16 ADDRESS VALUE...   write registers (at most %22)
                               prints one line per address: the address, its value
                               in decimal and in hex (for a write, what was sent);
                               a refusal names the exception code
Line settings:
  detect                       find the port&apos;s line settings: the identity query at
                               every baud rate and format of the port dialog, most
                               common first (at most %5 tries, about %6 s), the
                               answer confirmed by the station read; prints the line
                               as --line takes it and the MCU version (no --line)
Diagnostics:
  bundle FILE.zip              write a zip for a developer: the version and system,
                               &quot;%24&quot;, the newest backup, the last --trace
                               file and the settings in use, with a README saying
                               what each is (no --port; nothing is sent anywhere)

Options:
  --port PATH       serial port: with a slash a path from the current folder
                    (s1/tty, /dev/pts/3), else a device name (ttyUSB0 is
                    /dev/ttyUSB0; COM3 on Windows); or a serial device server:
                    tcp://HOST:PORT (raw: the server&apos;s line settings decide, --line
                    gives the far line&apos;s speed for the timing only) or
                    rfc2217://HOST:PORT (--line sets the far line)
  --line SETTINGS   baud,parity,data bits,stop bits; parity N, O, E or M
                    (default %7)
  --json            stdout holds exactly one JSON document, {&quot;ok&quot;: true, ...} or
                    {&quot;ok&quot;: false, &quot;exit&quot;: N, &quot;error&quot;: TEXT}; messages go to stderr
  --timeout SECONDS identification gives up after this long (identify, dump, diff,
                    apply: default %8; provision: default %9 per unit)
  --deadline SECONDS the whole run ends by then, whatever the line does, as an
                    interrupt ends it (exit 6; default %23)
  --station N       Modbus commands: address station N (1..%10) directly, with no
                    handshake; without it the station is the one the device reports
  --trace FILE      every frame sent, every reply with its verdict, and no reply,
                    resend and give-up, as JSON Lines to FILE (- for stderr);
                    provision adds each unit&apos;s &quot;port&quot;
  AREA              1, 2 or 3
  OFFSET, LENGTH    decimal or 0x-hex; LENGTH 1..%11
  HEX               payload bytes in hex, with or without spaces (one argument)
  --lang en|zh      the language of every line a run prints (default: English for
                    an English or the C locale, Chinese otherwise); --json keys,
                    profiles and backups are the same in either
  --help, -h        print this text and exit
  --version         print the version and exit

  --net-latency MS  over tcp:// and rfc2217://, the time a request and its reply may
                    spend on the network, added to their time on the line
                    (default 100, 0..60000)
  --spec-timing     the tool&apos;s fixed timers: first send %12 ms after start, a poll
                    every %13 ms, %14 ms per handshake step (for a device that needs
                    them; by default a reply is taken as soon as it is whole)

Every exchange keeps the tool&apos;s rules: a request goes at least %15 ms after the last
reply, a resend when no good reply came within %16 ms of the request leaving the
port; a read or Modbus request is sent at most %17 times, a write at most %18 times.
No command reads stdin.

Backups: apply and provision save the device&apos;s profile before their first write to
$XDG_DATA_HOME/velqo/backups (default ~/.local/share/velqo/backups), one file per
device and time; apply such a file to undo.

Exit codes:
  0  done (diff: the device equals the profile)
  1  diff: differences found; apply: a field not verified on read-back;
     provision: at least one unit failed
  2  bad arguments, a bad profile or CSV (nothing was sent), or a profile that
     does not fit the device (nothing was written)
  3  the port could not be opened (missing, or busy: &quot;port in use&quot;)
  4  the port failed while in use
  5  the device did not answer, refused the request (Modbus exception) or failed
     identification
  6  interrupted (SIGINT, SIGTERM, --deadline): stopped between exchanges; what was
     written, what was not and the backup are named
  7  stdout, the report or the trace could not be written
</translation>
    </message>
    <message>
        <source>%1:%2 在 %3 秒内无应答</source>
        <translation>no answer from %1:%2 within %3 s</translation>
    </message>
    <message>
        <source>服务器关闭了连接</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>无效的串口设置：%1</source>
        <translation>invalid line settings: %1</translation>
    </message>
    <message>
        <source>找不到主机 %1</source>
        <translation>host %1 not found</translation>
    </message>
    <message>
        <source>%1:%2 拒绝了连接</source>
        <translation>%1:%2 refused the connection</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>%1 不接受 telnet %2（RFC 2217）</source>
        <translation>%1 does not take telnet %2 (RFC 2217)</translation>
    </message>
    <message>
        <source>没有串口句柄</source>
        <translation>no port handle</translation>
    </message>
    <message>
        <source>应为 host:port，没有端口</source>
        <translation>expected host:port, found no port</translation>
    </message>
    <message>
        <source>IPv6 地址要放在方括号中（[::1]:4001）</source>
        <translation>an IPv6 address goes in brackets ([::1]:4001)</translation>
    </message>
    <message>
        <source>端口前应有主机，没有找到</source>
        <translation>expected a host before the port, found none</translation>
    </message>
    <message>
        <source>应为主机名或地址，而不是“%1”</source>
        <translation>expected a host name or address, found &quot;%1&quot;</translation>
    </message>
    <message>
        <source>应为端口 1..65535，而不是“%1”</source>
        <translation>expected a port 1..65535, found &quot;%1&quot;</translation>
    </message>
    <message>
        <source>没有串口</source>
        <translation>no port</translation>
    </message>
    <message>
        <source>被其他程序占用</source>
        <translation>held by another program</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>port not open</translation>
    </message>
</context>
</TS>
