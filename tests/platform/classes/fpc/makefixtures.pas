{ Writes reference component streams with the Free Pascal Classes unit.
  Run: fpc -O1 makefixtures.pas && ./makefixtures ../data
  The committed outputs are the fixtures; this program is not built by CMake. }
program makefixtures;
{$mode objfpc}{$H+}
uses Classes, SysUtils, TypInfo;

type
  TColor = -$7FFFFFFF - 1..$7FFFFFFF;
  TFontCharset = 0..255;
  TFontPitch = (fpDefault, fpVariable, fpFixed);
  TFontStyle = (fsBold, fsItalic, fsUnderline, fsStrikeOut);
  TFontStyles = set of TFontStyle;
  TFixtureKind = (fkFirst, fkSecond, fkThird);
  TFixtureOption = (foAlpha, foBeta, foGamma, foDelta);
  TFixtureOptions = set of TFixtureOption;

const
  clBtnFace = TColor($80000000 + 15);
  clWindow = TColor($80000000 + 5);
  clWindowText = TColor($80000000 + 8);
  { The class library's colour and character-set identifier tables. }
  Colors: array[0..46] of TIdentMapEntry = (
    (Value: $000000; Name: 'clBlack'),
    (Value: $000080; Name: 'clMaroon'),
    (Value: $008000; Name: 'clGreen'),
    (Value: $008080; Name: 'clOlive'),
    (Value: $800000; Name: 'clNavy'),
    (Value: $800080; Name: 'clPurple'),
    (Value: $808000; Name: 'clTeal'),
    (Value: $808080; Name: 'clGray'),
    (Value: $C0C0C0; Name: 'clSilver'),
    (Value: $0000FF; Name: 'clRed'),
    (Value: $00FF00; Name: 'clLime'),
    (Value: $00FFFF; Name: 'clYellow'),
    (Value: $FF0000; Name: 'clBlue'),
    (Value: $FF00FF; Name: 'clFuchsia'),
    (Value: $FFFF00; Name: 'clAqua'),
    (Value: $FFFFFF; Name: 'clWhite'),
    (Value: $C0DCC0; Name: 'clMoneyGreen'),
    (Value: $F0CAA6; Name: 'clSkyBlue'),
    (Value: $F0FBFF; Name: 'clCream'),
    (Value: $A4A0A0; Name: 'clMedGray'),
    (Value: TColor($80000000 + 0); Name: 'clScrollBar'),
    (Value: TColor($80000000 + 1); Name: 'clBackground'),
    (Value: TColor($80000000 + 2); Name: 'clActiveCaption'),
    (Value: TColor($80000000 + 3); Name: 'clInactiveCaption'),
    (Value: TColor($80000000 + 4); Name: 'clMenu'),
    (Value: TColor($80000000 + 5); Name: 'clWindow'),
    (Value: TColor($80000000 + 6); Name: 'clWindowFrame'),
    (Value: TColor($80000000 + 7); Name: 'clMenuText'),
    (Value: TColor($80000000 + 8); Name: 'clWindowText'),
    (Value: TColor($80000000 + 9); Name: 'clCaptionText'),
    (Value: TColor($80000000 + 10); Name: 'clActiveBorder'),
    (Value: TColor($80000000 + 11); Name: 'clInactiveBorder'),
    (Value: TColor($80000000 + 12); Name: 'clAppWorkSpace'),
    (Value: TColor($80000000 + 13); Name: 'clHighlight'),
    (Value: TColor($80000000 + 14); Name: 'clHighlightText'),
    (Value: TColor($80000000 + 15); Name: 'clBtnFace'),
    (Value: TColor($80000000 + 16); Name: 'clBtnShadow'),
    (Value: TColor($80000000 + 17); Name: 'clGrayText'),
    (Value: TColor($80000000 + 18); Name: 'clBtnText'),
    (Value: TColor($80000000 + 19); Name: 'clInactiveCaptionText'),
    (Value: TColor($80000000 + 20); Name: 'clBtnHighlight'),
    (Value: TColor($80000000 + 21); Name: 'cl3DDkShadow'),
    (Value: TColor($80000000 + 22); Name: 'cl3DLight'),
    (Value: TColor($80000000 + 23); Name: 'clInfoText'),
    (Value: TColor($80000000 + 24); Name: 'clInfoBk'),
    (Value: $1FFFFFFF; Name: 'clNone'),
    (Value: $20000000; Name: 'clDefault'));
  Charsets: array[0..18] of TIdentMapEntry = (
    (Value: 0; Name: 'ANSI_CHARSET'),
    (Value: 1; Name: 'DEFAULT_CHARSET'),
    (Value: 2; Name: 'SYMBOL_CHARSET'),
    (Value: 77; Name: 'MAC_CHARSET'),
    (Value: 128; Name: 'SHIFTJIS_CHARSET'),
    (Value: 129; Name: 'HANGEUL_CHARSET'),
    (Value: 130; Name: 'JOHAB_CHARSET'),
    (Value: 134; Name: 'GB2312_CHARSET'),
    (Value: 136; Name: 'CHINESEBIG5_CHARSET'),
    (Value: 161; Name: 'GREEK_CHARSET'),
    (Value: 162; Name: 'TURKISH_CHARSET'),
    (Value: 163; Name: 'VIETNAMESE_CHARSET'),
    (Value: 177; Name: 'HEBREW_CHARSET'),
    (Value: 178; Name: 'ARABIC_CHARSET'),
    (Value: 186; Name: 'BALTIC_CHARSET'),
    (Value: 204; Name: 'RUSSIAN_CHARSET'),
    (Value: 222; Name: 'THAI_CHARSET'),
    (Value: 238; Name: 'EASTEUROPE_CHARSET'),
    (Value: 255; Name: 'OEM_CHARSET'));

function ColorToIdent(Color: Longint; var Ident: string): Boolean;
begin Result := IntToIdent(Color, Ident, Colors); end;
function IdentToColor(const Ident: string; var Color: Longint): Boolean;
begin Result := IdentToInt(Ident, Color, Colors); end;
function CharsetToIdent(Charset: Longint; var Ident: string): Boolean;
begin Result := IntToIdent(Charset, Ident, Charsets); end;
function IdentToCharset(const Ident: string; var Charset: Longint): Boolean;
begin Result := IdentToInt(Ident, Charset, Charsets); end;

type
  TFont = class(TPersistent)
  private
    FCharset: TFontCharset; FColor: TColor; FHeight: Integer;
    FName: string; FPitch: TFontPitch; FStyle: TFontStyles;
  public
    constructor Create;
  published
    property Charset: TFontCharset read FCharset write FCharset;
    property Color: TColor read FColor write FColor;
    property Height: Integer read FHeight write FHeight;
    property Name: string read FName write FName;
    property Pitch: TFontPitch read FPitch write FPitch default fpDefault;
    property Style: TFontStyles read FStyle write FStyle;
  end;

  TFixtureItem = class(TCollectionItem)
  private
    FCaption: string; FWidth: Integer; FVisible: Boolean;
  public
    constructor Create(ACollection: TCollection); override;
  published
    property Caption: string read FCaption write FCaption;
    property Width: Integer read FWidth write FWidth default 64;
    property Visible: Boolean read FVisible write FVisible default True;
  end;

  { Every property kind the component streams carry. }
  TFixture = class(TComponent)
  private
    FNumber, FCount: Integer; FKind: TFixtureKind; FOptions: TFixtureOptions;
    FCaption, FHint: string; FEnabled, FFlag: Boolean; FRatio: Extended;
    FColor: TColor; FLetter: Char; FBuddy: TComponent; FFont: TFont;
    FItems: TCollection; FLines: TStrings; FData: TMemoryStream;
    FOnChange: TNotifyEvent; FParentFixture: TFixture; FControls: TList;
    FLeft, FTop, FWidth, FHeight: Integer;
    procedure SetLines(Value: TStrings);
    procedure SetFont(Value: TFont);
    procedure SetItems(Value: TCollection);
    procedure ReadData(Stream: TStream);
    procedure WriteData(Stream: TStream);
    procedure SetBuddy(Value: TComponent);
  protected
    procedure DefineProperties(Filer: TFiler); override;
    procedure GetChildren(Proc: TGetChildProc; Root: TComponent); override;
    function GetChildOwner: TComponent; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure SetParentFixture(Value: TFixture);
    function HasParent: Boolean; override;
    function GetParentComponent: TComponent; override;
    procedure SetParentComponent(Value: TComponent); override;
    property Data: TMemoryStream read FData;
  published
    { A control's position comes first, as the class library declares it. }
    property Left: Integer read FLeft write FLeft;
    property Top: Integer read FTop write FTop;
    property Width: Integer read FWidth write FWidth;
    property Height: Integer read FHeight write FHeight;
    property Number: Integer read FNumber write FNumber;
    property Count: Integer read FCount write FCount default 5;
    property Kind: TFixtureKind read FKind write FKind default fkFirst;
    property Options: TFixtureOptions read FOptions write FOptions default [foAlpha];
    property Caption: string read FCaption write FCaption;
    property Hint: string read FHint write FHint;
    property Enabled: Boolean read FEnabled write FEnabled default True;
    property Flag: Boolean read FFlag write FFlag default False;
    property Ratio: Extended read FRatio write FRatio;
    property Color: TColor read FColor write FColor default clWindow;
    property Letter: Char read FLetter write FLetter default 'A';
    property Buddy: TComponent read FBuddy write SetBuddy;
    property Font: TFont read FFont write SetFont;
    property Items: TCollection read FItems write SetItems;
    property Lines: TStrings read FLines write SetLines;
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;

  { A root with event handlers of its own and one property our model lacks. }
  TFixtureRoot = class(TFixture)
  private
    FExtra: Integer;
  published
    property Extra: Integer read FExtra write FExtra default 0;
    procedure RootChange(Sender: TObject);
    procedure ItemChange(Sender: TObject);
  end;

constructor TFont.Create;
begin
  inherited Create;
  FCharset := 1; FColor := clWindowText; FHeight := -11; FName := 'MS Sans Serif';
end;

constructor TFixtureItem.Create(ACollection: TCollection);
begin
  inherited Create(ACollection);
  FWidth := 64; FVisible := True;
end;

constructor TFixture.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FCount := 5; FOptions := [foAlpha]; FEnabled := True; FColor := clWindow; FLetter := 'A';
  FFont := TFont.Create; FItems := TCollection.Create(TFixtureItem);
  FLines := TStringList.Create; FData := TMemoryStream.Create; FControls := TList.Create;
end;

destructor TFixture.Destroy;
var I: Integer;
begin
  SetParentFixture(nil);
  for I := FControls.Count - 1 downto 0 do TFixture(FControls[I]).FParentFixture := nil;
  FControls.Free; FData.Free; FLines.Free; FItems.Free; FFont.Free;
  inherited Destroy;
end;

procedure TFixture.SetLines(Value: TStrings); begin FLines.Assign(Value); end;
procedure TFixture.SetFont(Value: TFont); begin FFont.Assign(Value); end;
procedure TFixture.SetItems(Value: TCollection); begin FItems.Assign(Value); end;
procedure TFixture.SetBuddy(Value: TComponent); begin FBuddy := Value; end;
procedure TFixture.ReadData(Stream: TStream); begin FData.LoadFromStream(Stream); end;
procedure TFixture.WriteData(Stream: TStream); begin FData.SaveToStream(Stream); end;

procedure TFixture.DefineProperties(Filer: TFiler);
begin
  inherited DefineProperties(Filer);
  Filer.DefineBinaryProperty('Data', @ReadData, @WriteData, FData.Size > 0);
end;

procedure TFixture.SetParentFixture(Value: TFixture);
begin
  if FParentFixture <> nil then FParentFixture.FControls.Remove(Self);
  FParentFixture := Value;
  if Value <> nil then Value.FControls.Add(Self);
end;

function TFixture.HasParent: Boolean; begin Result := FParentFixture <> nil; end;
function TFixture.GetParentComponent: TComponent; begin Result := FParentFixture; end;
procedure TFixture.SetParentComponent(Value: TComponent);
begin
  if Value is TFixture then SetParentFixture(TFixture(Value));
end;
function TFixture.GetChildOwner: TComponent; begin Result := nil; end;

{ As a form does: the child controls of this one that the root owns, then,
  for the root, the owned components that have no parent. }
procedure TFixture.GetChildren(Proc: TGetChildProc; Root: TComponent);
var I: Integer;
begin
  for I := 0 to FControls.Count - 1 do
    if TFixture(FControls[I]).Owner = Root then Proc(TFixture(FControls[I]));
  if Root = Self then
    for I := 0 to ComponentCount - 1 do
      if not Components[I].HasParent then Proc(Components[I]);
end;

procedure TFixtureRoot.RootChange(Sender: TObject); begin end;
procedure TFixtureRoot.ItemChange(Sender: TObject); begin end;

const
  FloatCases: array[0..19] of Extended = (
    0.5, -0.5, 1.0, 2.0, 10.0, 100.25, 0.1, 0.2, 0.3, 1.0E-5, 123456789.0,
    1.0E18, 1.0E19, 9.999999999999999999E20, 3.14159265358979323846, -2.71828182845904523536,
    1.0E-300, 1.0E300, 1.0E4000, 4.0E-4940);

var
  OutDir: string;

procedure Save(Root: TComponent; const Name: string);
var Bin: TMemoryStream; Txt: TMemoryStream;
begin
  Bin := TMemoryStream.Create; Txt := TMemoryStream.Create;
  try
    Bin.WriteComponent(Root);
    Bin.SaveToFile(OutDir + '/' + Name + '.bin');
    Bin.Position := 0;
    ObjectBinaryToText(Bin, Txt);
    Txt.SaveToFile(OutDir + '/' + Name + '.txt');
  finally
    Txt.Free; Bin.Free;
  end;
end;

function Bytes(const Values: array of Byte): RawByteString;
var I: Integer;
begin
  SetLength(Result, Length(Values));
  for I := 0 to High(Values) do Result[I + 1] := Chr(Values[I]);
end;

var
  Root: TFixtureRoot;
  A, B, C: TFixture;
  Item: TFixtureItem;
  I: Integer;
  S: RawByteString;
begin
  OutDir := ParamStr(1);
  if OutDir = '' then OutDir := '.';
  RegisterIntegerConsts(TypeInfo(TColor), @IdentToColor, @ColorToIdent);
  RegisterIntegerConsts(TypeInfo(TFontCharset), @IdentToCharset, @CharsetToIdent);
  RegisterClasses([TFixture, TFixtureRoot]);

  { Nothing but defaults: only the header, class and name. }
  Root := TFixtureRoot.Create(nil);
  Root.Name := 'Defaults';
  Save(Root, 'defaults');
  Root.Free;

  { Every kind of value, nested children, references and events. }
  Root := TFixtureRoot.Create(nil);
  Root.Name := 'Root';
  Root.Number := 0;
  Root.Count := 200;
  Root.Kind := fkThird;
  Root.Options := [foBeta, foDelta];
  { "Журнал 'A'" with a tab: quotes and control characters are escaped. }
  Root.Caption := Bytes([$C6, $F3, $F0, $ED, $E0, $EB, $20, $27, $41, $27, $09, $7E]);
  Root.Enabled := False;
  Root.Flag := True;
  Root.Ratio := 1.5;
  Root.Color := clBtnFace;
  Root.Letter := 'z';
  Root.Extra := 7;
  Root.Font.Charset := 204;
  Root.Font.Color := $0000FF;
  Root.Font.Height := -13;
  Root.Font.Name := 'Arial';
  Root.Font.Style := [fsBold, fsUnderline];
  Root.Font.Pitch := fpFixed;
  Root.OnChange := @Root.RootChange;
  Root.Lines.Add('first');
  Root.Lines.Add('Name=Value');
  Root.Lines.Add('');
  Item := TFixtureItem(Root.Items.Add);
  Item.Caption := 'one';
  Item := TFixtureItem(Root.Items.Add);
  Item.Width := 100; Item.Visible := False;
  for I := 0 to 39 do Root.Data.WriteByte(I * 7);

  A := TFixture.Create(Root);
  A.Name := 'Panel1';
  A.SetParentFixture(Root);
  A.Left := 8; A.Top := 16; A.Width := 481; A.Height := 250;
  A.Number := -1;
  A.Count := 32767;
  A.Ratio := -0.1;
  A.Options := [];
  A.Color := 16777215;
  A.Buddy := Root;
  A.OnChange := @Root.ItemChange;
  S := '';
  for I := 1 to 300 do S := S + Chr(Ord('a') + I mod 26);
  A.Hint := S;

  B := TFixture.Create(Root);
  B.Name := 'Edit1';
  B.SetParentFixture(A);
  B.Left := -5; B.Top := 300; B.Width := 121; B.Height := 21;
  B.Number := 70000;
  B.Count := -129;
  B.Ratio := 1234567.125;
  B.Kind := fkSecond;
  B.Buddy := A;
  B.Caption := Bytes([$CF, $EE, $EB, $E5, $20, $B9, $31]);
  B.Letter := #9;

  C := TFixture.Create(Root);
  C.Name := 'Source';
  C.Number := -2147483647 - 1;
  C.Count := 2147483647;
  C.Enabled := False;
  C.Ratio := 3.0E100;
  C.Hint := '';
  C.Caption := '''';
  { A long 1251 text goes as a long string. }
  S := '';
  for I := 1 to 100 do S := S + Bytes([$C0 + I mod 64, $20, $22]);
  C.Hint := S;
  Save(Root, 'kinds');
  Root.Free;

  { Floating-point values as the text form prints them. }
  Root := TFixtureRoot.Create(nil);
  Root.Name := 'Floats';
  for I := 0 to High(FloatCases) do
  begin
    A := TFixture.Create(Root);
    A.Name := 'F' + IntToStr(I);
    A.Ratio := FloatCases[I];
  end;
  Save(Root, 'floats');
  Root.Free;
end.
