{ The Free Pascal Classes unit's converters between the binary and the text
  form of component streams, for checking fixtures by hand:
    convert b2t in.bin out.txt   |   convert t2b in.txt out.bin }
program convert;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Src, Dst: TMemoryStream;
begin
  Src := TMemoryStream.Create; Dst := TMemoryStream.Create;
  try
    Src.LoadFromFile(ParamStr(2));
    if ParamStr(1) = 'b2t' then ObjectBinaryToText(Src, Dst)
    else ObjectTextToBinary(Src, Dst);
    Dst.SaveToFile(ParamStr(3));
  finally
    Dst.Free; Src.Free;
  end;
end.
