#!/usr/bin/python3
"""Writes the import templates shipped in the folder 数据导入模版: one Excel 97-2003 workbook per
table whose sheet "Sheet1" carries the headings the import reads, in its order.

    /usr/bin/python3 scripts/make-templates.py [output folder]   (default resources/templates)
"""
import os
import sys

import xlwt

TEMPLATES = {
    "厂商资料.xls": ["名称", "联系人", "联系方式", "传真号码", "联系地址", "邮政编码", "开户银行", "银行帐号", "备注"],
    "会员资料.xls": ["会员卡号", "会员姓名", "性别", "会员等级", "会员折扣", "总积分", "总消费", "证件编码", "邮政编码",
                 "出生日期", "联系方式", "联系地址", "备注", "开卡日期", "可用标记"],
    "商品资料.xls": ["条码", "类别", "品名规格型号", "单位", "采购单价", "销售单价", "库存数量", "库存单价", "库存金额",
                 "数量提成", "金额提成", "积分基数", "商品描述", "备注", "打折标记"],
    "增品资料.xls": ["条码", "品名规格型号", "单位", "库存数量", "库存单价", "库存金额", "所需积分"],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "templates")
    os.makedirs(out, exist_ok=True)
    bold = xlwt.easyxf("font: bold on")
    text = xlwt.easyxf(num_format_str="@")  # codes and barcodes stay text ("0001", "6901")
    for name, headings in TEMPLATES.items():
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("Sheet1")
        for col, heading in enumerate(headings):
            sheet.write(0, col, heading, bold)
            sheet.col(col).width = 256 * max(10, 2 * len(heading) + 2)
            sheet.col(col).set_style(text)
        book.save(os.path.join(out, name))


if __name__ == "__main__":
    main()
