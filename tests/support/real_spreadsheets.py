#!/usr/bin/python3
# Writes one parts table with the spreadsheet libraries people use:
# openpyxl.xlsx, xlsxwriter.xlsx and pandas.xlsx in the folder given.
# The table holds texts with leading zeros, integers, decimals (format
# "0.0"), a date, a percentage, two identical adjacent rows, an empty row,
# a header cell merged over two columns, and a second sheet.
import datetime
import os
import sys

import openpyxl
import pandas
import xlsxwriter

folder = sys.argv[1]
HEADER = ["Деталь", "Код", "Размер", None, "Толщина", "Дата", "Доля", "Кол-во"]
ROWS = [
    ["Боковина", "007", 720, 560, 18.5, datetime.date(2024, 3, 15), 0.25, 2],
    ["Полка", "0042", 564, 300, 16, datetime.date(2024, 3, 16), 0.5, 4],
    ["Полка", "0042", 564, 300, 16, datetime.date(2024, 3, 16), 0.5, 4],
    None,
    ["Дверь", "010", 716, 396, 16, datetime.date(2024, 12, 1), 1, 1],
]
SECOND = [["Наименование", "Кол-во"], ["Петля", 8], ["Ручка", 2]]


def format_openpyxl_rows(sheet):
    for row in sheet.iter_rows(min_row=2):
        if row[0].value is None:
            continue
        row[4].number_format = "0.0"
        row[5].number_format = "DD.MM.YYYY"
        row[6].number_format = "0%"


# openpyxl: inline strings, relationships with absolute part names.
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Детали"
sheet.append(HEADER)
for row in ROWS:
    sheet.append(row or [])
sheet.merge_cells("C1:D1")
format_openpyxl_rows(sheet)
second = book.create_sheet("Фурнитура")
for row in SECOND:
    second.append(row)
book.save(os.path.join(folder, "openpyxl.xlsx"))

# XlsxWriter: shared strings, dates as serial numbers with a format.
book = xlsxwriter.Workbook(os.path.join(folder, "xlsxwriter.xlsx"))
sheet = book.add_worksheet("Детали")
decimal = book.add_format({"num_format": "0.0"})
date = book.add_format({"num_format": "dd.mm.yyyy"})
percent = book.add_format({"num_format": "0%"})
for column, name in enumerate(HEADER):
    if name is not None and column != 2:
        sheet.write_string(0, column, name)
sheet.merge_range("C1:D1", "Размер")
for index, row in enumerate(ROWS, start=1):
    if not row:
        continue
    sheet.write_string(index, 0, row[0])
    sheet.write_string(index, 1, row[1])
    sheet.write_number(index, 2, row[2])
    sheet.write_number(index, 3, row[3])
    sheet.write_number(index, 4, row[4], decimal)
    sheet.write_datetime(index, 5, datetime.datetime.combine(row[5], datetime.time()), date)
    sheet.write_number(index, 6, row[6], percent)
    sheet.write_number(index, 7, row[7])
second = book.add_worksheet("Фурнитура")
for index, row in enumerate(SECOND):
    for column, value in enumerate(row):
        second.write(index, column, value)
book.close()

# pandas: a data frame through to_excel, formats set the way its users
# set them (on the writer's sheets).
frame = pandas.DataFrame([row or [None] * 8 for row in ROWS],
                         columns=["Деталь", "Код", "Размер", " ", "Толщина", "Дата", "Доля", "Кол-во"])
with pandas.ExcelWriter(os.path.join(folder, "pandas.xlsx"), engine="openpyxl", date_format="DD.MM.YYYY") as writer:
    frame.to_excel(writer, sheet_name="Детали", index=False)
    pandas.DataFrame(SECOND[1:], columns=SECOND[0]).to_excel(writer, sheet_name="Фурнитура", index=False)
    sheet = writer.sheets["Детали"]
    sheet["D1"] = None
    sheet.merge_cells("C1:D1")
    for row in sheet.iter_rows(min_row=2):
        row[4].number_format = "0.0"
        row[6].number_format = "0%"

# Numbers under formats people give part codes, sizes and prices:
# LibreOffice shows them (its .csv) as the reader must.
FORMATS = [("000000", 37), ("000000", 1234567), ("0.0#", 0.4), ("0.0#", 2), ("0.0#", 2.345), ("0.##", 2),
           ("0.##", 2.5), ("#,##0.00", 1234.5), ("00.000", 3.14159), ("#.00", 0.5), ("#.00", -0.5), ("#", 0), ("0", -0.4),
           ("000", -7), ("0.00%", 0.1234), ("#,##0", 1234567), ('00000"-A"', 42), ("0.000E+00", 12345),
           ('0.0" мм"', 16.5), ('"№ "0', 5), ("#,##0.00 [$₽-419]", 1234.5), ("0.00;[Red]-0.00", -1.5)]
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Форматы"
for row, (code, value) in enumerate(FORMATS, start=1):
    sheet.cell(row, 1, code)
    sheet.cell(row, 2, value).number_format = code
book.save(os.path.join(folder, "formats.xlsx"))
