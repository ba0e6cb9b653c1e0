#!/usr/bin/python3
"""Writes the import test files: the same rows of each table as .xls, .xlsx and .csv.

Each file holds two new rows, a row repeating the first row's key (skipped) and a row whose key
has an empty part (skipped); numbers are stored as numbers, the member's card date as a date.

    /usr/bin/python3 make-fixtures.py     (writes beside itself)
"""
import csv
import datetime
import os

import openpyxl
import xlwt

D = datetime.date
TABLES = {
    "ghs": (["名称", "联系人", "联系方式", "传真号码", "联系地址", "邮政编码", "开户银行", "银行帐号", "备注"], [
        ["甲厂", "李四", "13800000000", "", "北京路1号", "100000", "工行", "6222", "老客户"],
        ["乙厂", "王二", "13700000000", "", "", "", "", "", ""],
        ["甲厂", "别人", "", "", "", "", "", "", "重复"],
        ["", "无名", "", "", "", "", "", "", ""],
    ]),
    "kh": (["会员卡号", "会员姓名", "性别", "会员等级", "会员折扣", "总积分", "总消费", "证件编码", "邮政编码",
            "出生日期", "联系方式", "联系地址", "备注", "开卡日期", "可用标记"], [
        ["0001", "王五", "男", "金卡", 0.8, 100, 1000.5, "", "", "19800101", "13900000000", "", "", D(2010, 7, 11), "可用"],
        ["0002", "赵六", "女", "无卡顾客", 1, 0, 0, "", "", "", "", "", "", D(2010, 7, 12), "可用"],
        ["0001", "王五", "男", "金卡", 0.8, 0, 0, "", "", "", "", "", "重复", D(2010, 7, 13), "可用"],
        ["", "钱七", "男", "无卡顾客", 1, 0, 0, "", "", "", "", "", "", D(2010, 7, 14), "可用"],
    ]),
    "sp": (["条码", "类别", "品名规格型号", "单位", "采购单价", "销售单价", "库存数量", "库存单价", "库存金额",
            "数量提成", "金额提成", "积分基数", "商品描述", "备注", "打折标记"], [
        ["6901", "饮料", "可乐 500ml", "瓶", 2, 3.5, 10, 2, 20, 0, 0, 1, "", "", "打折"],
        ["6902", "饮料", "雪碧 500ml", "瓶", 2.1, 3.2, 0, 0, 0, 0.1, 0, 1, "", "", "打折"],
        ["6901", "饮料", "可乐 500ml", "瓶", 9, 9, 99, 9, 891, 0, 0, 1, "", "重复", "打折"],
        ["", "饮料", "散装糖", "斤", 5, 8, 0, 0, 0, 0, 0, 1, "", "无条码", "打折"],
    ]),
    "zp": (["条码", "品名规格型号", "单位", "库存数量", "库存单价", "库存金额", "所需积分"], [
        ["8801", "水杯", "个", 5, 10, 50, 200],
        ["8802", "雨伞", "把", 2, 25.5, 51, 500],
        ["8801", "水杯", "个", 1, 1, 1, 1],
        ["8803", "", "个", 1, 1, 1, 1],
    ]),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for code, (headings, rows) in TABLES.items():
        # Excel 97-2003
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("Sheet1")
        day = xlwt.easyxf(num_format_str="yyyy-mm-dd")
        for c, h in enumerate(headings):
            sheet.write(0, c, h)
        for r, row in enumerate(rows, start=1):
            for c, v in enumerate(row):
                if isinstance(v, D):
                    sheet.write(r, c, v, day)
                elif v != "":
                    sheet.write(r, c, v)
        book.save(os.path.join(here, code + ".xls"))
        # Excel 2007 and later, with a second sheet before Sheet1
        wb = openpyxl.Workbook()
        wb.active.title = "说明"
        ws = wb.create_sheet("Sheet1")
        ws.append(headings)
        for row in rows:
            ws.append([None if v == "" else v for v in row])
        for cells in ws.iter_rows(min_row=2):
            for cell in cells:
                if isinstance(cell.value, (datetime.date, datetime.datetime)):
                    cell.number_format = "yyyy-mm-dd"
        wb.save(os.path.join(here, code + ".xlsx"))
        # Text: the members in GB18030, the others in UTF-8 with a byte order mark
        encoding = "gb18030" if code == "kh" else "utf-8-sig"
        with open(os.path.join(here, code + ".csv"), "w", encoding=encoding, newline="") as f:
            w = csv.writer(f)
            w.writerow(headings)
            for row in rows:
                w.writerow([v.isoformat() if isinstance(v, D) else v for v in row])
    # A workbook without a sheet named Sheet1
    wb = openpyxl.Workbook()
    wb.active.title = "商品"
    wb.active.append(TABLES["sp"][0])
    wb.save(os.path.join(here, "nosheet1.xlsx"))


if __name__ == "__main__":
    main()
